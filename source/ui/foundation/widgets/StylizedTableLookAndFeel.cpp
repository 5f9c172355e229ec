/*
 * Colours and paints the parts of a table: list, header, cell labels and scroll bars.
 * refreshThemeColours copies theme colours into members and applyColours hands them to JUCE's
 * colour ids, so both stay as they are until the next refresh. The scroll bar and header painting
 * read their colours at each paint instead.
 */
#include "ui/foundation/widgets/StylizedTableContainer.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/WidgetColours.h"

using StylizedTableLookAndFeel = StylizedTableContainer::StylizedTableLookAndFeel;

StylizedTableLookAndFeel::StylizedTableLookAndFeel()
{
    refreshThemeColours();
}

void StylizedTableLookAndFeel::refreshThemeColours()
{
    using namespace WidgetColours;
    background = darkBase.withAlpha ((juce::uint8) 0x1A);
    headerOutline = primaryAccent.withAlpha ((juce::uint8) 0xB3);
    // Qualified because the plain name means the member here, and the line would assign it to
    // itself.
    text = WidgetColours::text;
    borderStart = secondaryAccent;
    borderEnd = primaryAccent;
    // Last, because it reads the members set above.
    applyColours();
}

void StylizedTableLookAndFeel::applyColours()
{
    const auto brightOutline = headerOutline.brighter (0.2f);
    const auto none = WidgetColours::clear.get();

    // A component drawn with this look takes these colours unless it has its own for the id.
    setColour (juce::ListBox::backgroundColourId, background);
    setColour (juce::ListBox::outlineColourId, none);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::TableHeaderComponent::outlineColourId, headerOutline);
    setColour (juce::TableHeaderComponent::backgroundColourId, none);
    setColour (juce::TableHeaderComponent::highlightColourId, brightOutline);
    setColour (juce::TableHeaderComponent::textColourId, text);
    setColour (juce::TextEditor::backgroundColourId, background);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::highlightColourId, headerOutline);
    setColour (juce::TextEditor::highlightedTextColourId, text);
    setColour (juce::TextButton::buttonColourId, headerOutline);
    setColour (juce::TextButton::buttonOnColourId, brightOutline);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
}

void StylizedTableLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
    int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    const juce::Colour accent = WidgetColours::primaryAccent;
    // Half the bar's thickness rounds the ends fully: a vertical bar 10 wide gets a radius of 5.
    const auto corner = (float) (isVertical ? width : height) * 0.5f;

    g.setColour (accent.withAlpha ((juce::uint8) 0x1F));
    g.fillRoundedRectangle (juce::Rectangle<int> (x, y, width, height).toFloat(), corner);

    const auto opaque = accent.withAlpha ((juce::uint8) 0xFF);
    // The press is tested first, since the mouse is usually over the bar during a press too.
    g.setColour (isMouseDown ? opaque.brighter (0.3f) : isMouseOver ? opaque.brighter (0.15f)
                                                                    : opaque);
    // The thumb's start and size run along the bar; across it the thumb takes the full thickness.
    const auto thumb = isVertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize) : juce::Rectangle<int> (thumbStart, y, thumbSize, height);
    g.fillRoundedRectangle (thumb.toFloat(), corner);
}

void StylizedTableLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While editing, the label's text editor shows the text, so only the background is drawn and
    // the old text does not show behind it.
    if (label.isBeingEdited())
    {
        const auto id = juce::TextEditor::backgroundColourId;
        g.setColour (label.isColourSpecified (id) ? label.findColour (id) : findColour (id));
        g.fillRect (label.getLocalBounds());
        return;
    }

    g.setColour (text);
    g.setFont (getLabelFont (label));
    g.drawText (label.getText(), getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()), label.getJustificationType(), true);
}

void StylizedTableLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto w = (float) header.getWidth(), h = (float) header.getHeight();
    // Half the width keeps the two top curves from crossing. In height, a header of 20 gets ry =
    // 10 and one of 40 gets 14.
    const auto rx = juce::jmin (w * 0.5f, headerCorner - 1.0f);
    const auto ry = juce::jmin (h * 0.5f, headerCorner - 1.0f);

    juce::Path top;
    top.startNewSubPath (0.0f, ry);
    // Control points at 0.45 of the radius from the corner come close to a quarter ellipse; the
    // bottom corners stay square.
    top.cubicTo (0.0f, 0.45f * ry, 0.45f * rx, 0.0f, rx, 0.0f);
    top.lineTo (w - rx, 0.0f);
    top.cubicTo (w - 0.45f * rx, 0.0f, w, 0.45f * ry, w, ry);
    top.lineTo (w, h);
    top.lineTo (0.0f, h);
    top.closeSubPath();

    g.setColour (WidgetColours::tableHeaderFill);
    g.fillPath (top);

    // A header of height 0 gets no line.
    const auto line = juce::jmin (header.getHeight(), 1);
    g.setColour (WidgetColours::tableHeaderLine);
    g.fillRect (0, header.getHeight() - line, header.getWidth(), line);
}

juce::Colour StylizedTableLookAndFeel::headerTextColour()
{
    // Bright themes fill the header with an opaque light grey, on which the light text faded
    // out: the names take the text colour that reads on the fill as painted (over the deep
    // surface where the fill is translucent), dark ones at full strength.
    const auto backing = Theme::Colours::backgroundDeep.get().withAlpha ((juce::uint8) 0xFF).overlaidWith (WidgetColours::tableHeaderFill);
    const auto light = contrastingTextColour (backing, 1.0f) == juce::Colours::white;
    return light ? juce::Colours::white.withAlpha ((juce::uint8) 0xB8) : contrastingTextColour (backing, 1.0f);
}

void StylizedTableLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName, int,
    int width, int height, bool, bool, int columnFlags)
{
    // Either sort direction counts, and a sorted column's name is centred instead of left-aligned.
    const auto sorted = (columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0;
    g.setColour (headerTextColour());
    g.setFont (juce::Font (headerFontHeight, juce::Font::bold));
    // Nine pixels stay free on each side, so a column 100 wide leaves 82 for the name and one of
    // 18 or less leaves none; a longer name ends in an ellipsis.
    g.drawText (columnName, 9, 0, juce::jmax (width - 18, 0), juce::jmax (height, 0),
        sorted ? juce::Justification::centred : juce::Justification::centredLeft, true);
}
