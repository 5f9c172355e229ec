/*
 * Draws sliders, toggle buttons, tick boxes and scroll bars, and supplies the colours of popups,
 * combo boxes and tooltips. Colours travel two ways: the draw methods read WidgetColours while
 * painting, whereas applyThemeColours copies values into colour ids, first in the constructor and
 * again on a change message from the theme manager. The draw methods keep nothing between calls;
 * sizes and positions come from their arguments and the widget. drawToggleButton hands its box to
 * drawTickBox, and drawLinearSlider asks isHorizontalStyle and isEmphasised for its layout.
 */
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"

#include "ui/foundation/widgets/ProductTypeface.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/ThemeManager.h"

#include <cmath>

namespace
{
// Fixed greys of the slider and tick box; they stay the same in every theme.
const juce::Colour trackGrey { 0x66666666 };
const juce::Colour untickedOutline { 0xFF666666 };
const juce::Colour thumbFill { 0xFFF5F5F5 };
const juce::Colour thumbOutline { 0xFFA6A6A6 };

void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width)
{
    juce::Path p;
    p.startNewSubPath (from);
    p.lineTo (to);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}
} // namespace

ZazEzaLookAndFeel::ZazEzaLookAndFeel()
{
    useProductTypeface();
    setDefaultSansSerifTypefaceName (productTypefaceName);
    applyThemeColours();
    Theme::ThemeManager::getInstance().addChangeListener (this);
}

ZazEzaLookAndFeel::~ZazEzaLookAndFeel()
{
    // The theme manager keeps a plain pointer to its listeners, so this object must leave the list
    // before it dies, or the next theme change would call into freed memory.
    Theme::ThemeManager::getInstance().removeChangeListener (this);
}

void ZazEzaLookAndFeel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    applyThemeColours();
}

// Setting an id stores the colour and repaints nothing, so a visible widget shows the new value at
// its next paint.
void ZazEzaLookAndFeel::applyThemeColours()
{
    using namespace WidgetColours;
    const juce::Colour textColour = text;
    const juce::Colour accent = primaryAccent;
    const juce::Colour black = blackBase;

    setColour (juce::PopupMenu::backgroundColourId, black.withAlpha ((juce::uint8) 0x4C));
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFA6DBFF));
    setColour (juce::PopupMenu::highlightedTextColourId, textColour);
    setColour (juce::PopupMenu::headerTextColourId, accent);
    setColour (juce::ComboBox::backgroundColourId, black.withAlpha ((juce::uint8) 0x4C));
    setColour (juce::ComboBox::textColourId, textColour);
    setColour (juce::ComboBox::outlineColourId, midGrey);
    setColour (juce::ComboBox::buttonColourId, accent);
    setColour (juce::ComboBox::arrowColourId, textColour);
    setColour (juce::ComboBox::focusedOutlineColourId, accent);
    setColour (juce::ScrollBar::thumbColourId, textColour.withAlpha ((juce::uint8) 0x4C));
    setColour (juce::ScrollBar::trackColourId, clear);
    setColour (juce::TooltipWindow::textColourId, textColour);
    setColour (juce::TooltipWindow::backgroundColourId, black.withAlpha ((juce::uint8) 0xCF));
    setColour (juce::TooltipWindow::outlineColourId, accent);

    // The framework's own default is white, which a light theme would hide.
    setColour (juce::ToggleButton::textColourId, textColour);
}

void ZazEzaLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
    bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    const auto radius = (isScrollbarVertical ? (float) width : (float) height) * 0.5f;

    // The limit is in pixels: a 150 px thumb is painted in the accent and a 151 px one in the
    // clear colour, whatever the length of the bar.
    g.setColour (thumbSize <= maxVisibleThumb ? WidgetColours::primaryAccent.get() : WidgetColours::clear.get());
    g.fillRoundedRectangle (thumb.toFloat(), radius);
}

juce::Font ZazEzaLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return textButtonFont;
}

void ZazEzaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // At a height of 24, 0.75 * 24 = 18 is capped to 15 and the box starts at y = 4.5; at a height
    // of 16 the box is 12 and starts at y = 2. The same number serves as the font height below.
    const auto tickSize = juce::jmin (0.75f * (float) button.getHeight(), 15.0f);

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickSize) * 0.5f, tickSize, tickSize,
        button.getToggleState(), button.isEnabled(), highlighted, down);

    auto colour = button.findColour (juce::ToggleButton::textColourId);

    // drawTickBox ignores the enabled flag, so the fainter text is what marks a disabled button.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    g.setFont (tickSize);
    // A 15 px box covers x = 4 to 19 and the text starts at 25, which leaves a 6 px gap.
    g.drawFittedText (button.getButtonText(),
        button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickSize) + 10).withTrimmedRight (2),
        juce::Justification::centredLeft, 10);
}

void ZazEzaLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
    bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, w, h);
    g.setColour (ticked ? WidgetColours::primaryAccent.get() : untickedOutline);
    g.drawRoundedRectangle (box, 3.0f, ticked ? 1.5f : 1.0f);

    if (ticked)
    {
        // A 15 by 15 box leaves 11 by 9 for the tick; jmax keeps a very small box from giving a
        // negative size.
        const juce::Rectangle<float> area (x + 2.0f, y + 3.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 6.0f));
        const auto tick = getTickShape (0.75f);
        g.setColour (WidgetColours::primaryAccent);
        // Passing false stretches the tick to fill the area without keeping its proportions, so
        // the height given to getTickShape does not decide the drawn size.
        g.fillPath (tick, tick.getTransformToScaleToFit (area, false));
    }
}

bool ZazEzaLookAndFeel::isHorizontalStyle (juce::Slider::SliderStyle style) noexcept
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
           || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

bool ZazEzaLookAndFeel::isEmphasised (const juce::Slider& slider)
{
    // The walk starts at the parent, so the slider's own name does not count. A name with "Pass"
    // is passed over but does not end the walk: a slider in "PassControl" inside "ControlPanel" is
    // still emphasised.
    for (auto* c = slider.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        const auto& name = c->getName();

        if (name.contains ("Control") && ! name.contains ("Pass"))
            return true;
    }

    return false;
}

void ZazEzaLookAndFeel::drawLinearSlider (juce::Graphics& g, int xi, int yi, int wi, int hi, float sliderPos, float, float,
    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto x = (float) xi, y = (float) yi, width = (float) wi, height = (float) hi;
    const auto horizontal = isHorizontalStyle (slider.getSliderStyle());
    const auto emphasised = isEmphasised (slider);
    const auto cross = horizontal ? height : width;
    // A slider 10 px across gets a 6 px track when emphasised and a 3 px one otherwise; at 20 px
    // the caps of 8 and 4 apply.
    const auto trackWidth = emphasised ? juce::jmin (0.6f * cross, 8.0f) : juce::jmin (0.3f * cross, 4.0f);

    // A vertical track runs from bottom to top, because y grows downwards and the fill has to rise
    // with the value. sliderPos is already a pixel coordinate, so it is used without adding x or
    // y.
    const auto start = horizontal ? juce::Point<float> (x, y + height * 0.5f) : juce::Point<float> (x + width * 0.5f, y + height);
    const auto end = horizontal ? juce::Point<float> (x + width, y + height * 0.5f) : juce::Point<float> (x + width * 0.5f, y);
    const auto value = horizontal ? juce::Point<float> (sliderPos, y + height * 0.5f) : juce::Point<float> (x + width * 0.5f, sliderPos);

    g.setColour (trackGrey);
    strokeLine (g, start, end, trackWidth);

    if (slider.isEnabled())
    {
        g.setColour (WidgetColours::primaryAccent);
        strokeLine (g, start, value, trackWidth * 0.8f);
    }

    g.setColour (WidgetColours::midGrey.withAlpha ((juce::uint8) 0x99));

    for (int i = 0; i <= 4; ++i)
    {
        const auto at = start + (end - start) * ((float) i * 0.25f);
        const auto tick = horizontal ? juce::Rectangle<float> (at.x, at.y + 8.0f, 1.2f, 6.0f)
                                     : juce::Rectangle<float> (at.x + 8.0f, at.y, 6.0f, 1.2f);
        g.fillRoundedRectangle (tick, 0.5f);
    }

    // The thumb sits 10 px beside the track, over the marks: a 12 px thumb covers offsets 4 to 16
    // and the marks lie at 8 to 14, so it has to be drawn after them.
    const auto centre = value + (horizontal ? juce::Point<float> (0.0f, 10.0f) : juce::Point<float> (10.0f, 0.0f));
    const auto diameter = emphasised ? 12.0f : 8.0f;
    const auto thumb = juce::Rectangle<float> (diameter, diameter).withCentre (centre);

    g.setColour (thumbFill);
    g.fillEllipse (thumb);
    g.setColour (thumbOutline);
    g.drawEllipse (thumb, 1.2f);

    const auto dot = juce::jmax (diameter - 6.0f, 0.0f);
    g.setColour (WidgetColours::primaryAccent);
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre));
}

void ZazEzaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    const auto centre = area.getCentre();
    // A 72 px square leaves 52 after the margins, so the radius is 20. The 7.8 px stroke then
    // reaches 23.9 from the centre, within the 26 available.
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.6f;
    const auto valueAngle = startAngle + proportion * (endAngle - startAngle);

    auto strokeArc = [&] (float to, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, to, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    g.setColour (WidgetColours::midGrey.withAlpha ((juce::uint8) 0x4C));
    strokeArc (endAngle, 7.8f);

    // A disabled knob ends here with just its background arc, while drawLinearSlider still draws
    // the thumb of a disabled slider.
    if (! slider.isEnabled())
        return;

    g.setColour (WidgetColours::primaryAccent);
    strokeArc (valueAngle, 6.8f);

    // Arc angles start at twelve o'clock, but cos and sin start at three o'clock, hence the
    // quarter turn. For a valueAngle of 0, a is -pi/2 and the point lands at centre.y - radius,
    // the top.
    const auto a = valueAngle - juce::MathConstants<float>::halfPi;
    const juce::Point<float> thumb (centre.x + radius * std::cos (a), centre.y + radius * std::sin (a));
    g.setColour (WidgetColours::pointerBlack);
    g.fillEllipse (juce::Rectangle<float> (3.5f, 3.5f).withCentre (thumb));
}
