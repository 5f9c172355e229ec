#include "ui/foundation/widgets/RoundedDropDownContainer.h"

#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

using DropDownLookAndFeel = RoundedDropDownContainer::DropDownLookAndFeel;

DropDownLookAndFeel::DropDownLookAndFeel (RoundedDropDownContainer& o)
    : owner (o)
{
}

DropDownLookAndFeel::~DropDownLookAndFeel() = default;

void DropDownLookAndFeel::applyThemeColours()
{
    using namespace WidgetColours;
    const juce::Colour none (0x00000000);

    setColour (juce::PopupMenu::backgroundColourId, none);
    setColour (juce::PopupMenu::textColourId, popupText);
    setColour (juce::PopupMenu::highlightedTextColourId, popupText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, popupHighlight);
    setColour (juce::ComboBox::backgroundColourId, none);
    setColour (juce::ComboBox::outlineColourId, none);
    setColour (juce::ComboBox::buttonColourId, none);
    setColour (juce::ComboBox::textColourId, popupText);
    setColour (juce::ComboBox::arrowColourId, dropDownChevron);
}

void DropDownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (WidgetColours::popupBackground.withAlpha ((juce::uint8) 0xD9));
    g.fillRoundedRectangle (area, 15.0f);
    g.setGradientFill (WidgetColours::makeGlassBorderGradient (area.getTopLeft(), area.getBottomRight()));
    g.drawRoundedRectangle (area, 15.0f, 1.4f);
}

void DropDownLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

void DropDownLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
    const juce::Drawable*, const juce::Colour*)
{
    using namespace WidgetColours;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = juce::jmax (0, area.getHeight());

    if (isSeparator)
    {
        const auto m = juce::jmin (h / 2 - 1, h);
        const auto lineWidth = juce::jmax (w - 10, 0);
        g.setColour (separatorDark);
        g.fillRect (x + 5, y + m, lineWidth, juce::jmin (1, h - m));
        g.setColour (separatorLight);
        g.fillRect (x + 5, y + m + 1, lineWidth, juce::jmin (1, juce::jmax (0, h - m - 1)));
        return;
    }

    const auto highlightedAndActive = isHighlighted && isActive;
    auto textColour = findColour (highlightedAndActive ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);

    if (! isActive)
        textColour = textColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (textColour.getAlpha() * 0.5f)));

    const juce::Rectangle<float> background ((float) x + 1.0f, (float) y, (float) juce::jmax (w - 2, 0), (float) h);
    g.setColour (highlightedAndActive ? popupHighlight.get() : popupItemBackground.get());
    g.fillRoundedRectangle (background, 5.0f);

    if (highlightedAndActive)
    {
        g.setGradientFill (makeGlassBorderGradient (background.getTopLeft(), background.getBottomRight()));
        g.drawRoundedRectangle (background, 5.0f, 1.0f);
    }

    auto textArea = area.reduced (10, 0);

    if (isTicked)
    {
        const auto s = (float) juce::jmax (h - 8, 0);
        const juce::Point<float> corner ((float) x + 4.0f, (float) y + 4.0f);
        juce::Path tick;
        tick.startNewSubPath (corner + juce::Point<float> (0.2f * s, s * 0.5f));
        tick.lineTo (corner + juce::Point<float> (s * 0.5f, 0.8f * s));
        tick.lineTo (corner + juce::Point<float> (0.8f * s, 0.2f * s));
        g.setColour (textColour);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        textArea = area.reduced (h + 5, 0);
    }

    const auto font = getPopupMenuFont();

    if (hasSubMenu)
    {
        const auto a = 0.6f * font.getHeight();
        const auto right = (float) textArea.getRight() - 3.0f;
        const auto cy = (float) textArea.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (right - 0.6f * a, cy - a * 0.5f, right, cy, right - 0.6f * a, cy + a * 0.5f);
        g.setColour (textColour);
        g.fillPath (arrow);
        textArea.setWidth (textArea.getWidth() - juce::jmin (textArea.getWidth(), (int) (a + 5.0f)));
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * 0.75f)));
        g.drawText (shortcutKeyText, x + w / 2, y, w - w / 2, h, juce::Justification::centredRight, true);
    }
}

juce::Font DropDownLookAndFeel::getPopupMenuFont()
{
    return juce::Font (owner.getTextHeight(), juce::Font::bold);
}

void DropDownLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto d = (float) (width - 18);
    const auto e = (float) juce::jmax (height - 4, 0);

    juce::Path chevron;
    chevron.startNewSubPath (d + 3.0f, e * 0.5f);
    chevron.lineTo (d + 8.0f, e * 0.5f + 5.0f);
    chevron.lineTo (d + 13.0f, e * 0.5f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font DropDownLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (owner.getTextHeight(), juce::Font::bold);
}

void DropDownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (8, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
}

juce::PopupMenu::Options DropDownLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Inside the editor window, not as a desktop window of its own: plug-in hosts clip or
    // misplace free-floating windows.
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withParentComponent (box.getTopLevelComponent())
        .withTargetComponent (&box);
}

void DropDownLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    // The framework makes menus opaque wherever windows cannot be translucent (X11 without a
    // compositor), which only matters for a desktop window: a child of the editor is painted
    // over it, and an opaque one would leave stale pixels outside the rounded corners.
    if (! menuWindow.isOnDesktop())
        menuWindow.setOpaque (false);
}

void DropDownLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    g.drawFittedText (toDisplayUpperCase (label.getText()), textArea, label.getJustificationType(),
        juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}
