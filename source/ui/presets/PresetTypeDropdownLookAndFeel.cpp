/*
 * Draws a combo box and its popup menu in the theme's colours, with rounded frames, section
 * headings and a chevron. JUCE asks for the row sizes first and then has each row drawn, so the
 * margins in the drawing and measuring methods have to agree. The same holds for the chevron and
 * the text label of the closed box.
 */
#include "ui/presets/PresetTypeDropdownLookAndFeel.h"

#include "ui/theme/ThemeColours.h"

// The fill is 242 of 255 opaque, so a little shows through. The outline's gradient runs from the
// top left corner to the bottom right.
void PresetTypeDropdownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (Theme::Colours::backgroundDeep).withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);
    g.setGradientFill (juce::ColourGradient (Theme::Colours::accentSecondary, 0.0f, 0.0f, Theme::Colours::accentPrimary, (float) width, (float) height, false));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 8.0f, 1.5f);
}

void PresetTypeDropdownLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool, bool isHighlighted,
    bool, bool, const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Headings are tested first, so a heading row is never drawn as a separator or highlighted.
    if (isHeading (text))
    {
        g.setColour (juce::Colour (0xff8b8b8b).brighter (0.3f));
        g.setFont (getPopupMenuFont().boldened());
        // Drops three characters at each end and trims the rest: of a 13-character text,
        // characters 3 to 9 remain.
        g.drawText (text.substring (3, text.length() - 3).trim(), x + 10, y, w - 20, h, juce::Justification::centredLeft, true);
        // The rule is inset by 10 on both sides, so a row 20 pixels wide or less gets none.
        if (x + w - 10 > x + 10)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.fillRect (x + 10, y + h - 2, w - 20, 1);
        }
        return;
    }
    if (isSeparator)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillRect (x + 5, y + h / 2 - 1, juce::jmax (0, w - 10), 1);
        return;
    }
    auto colour = juce::Colour (Theme::Colours::textPrimary);
    if (isHighlighted)
    {
        g.setColour (Theme::Colours::accentPrimary);
        g.fillRoundedRectangle ((float) x + 2.0f, (float) y + 1.0f, (float) w - 4.0f, (float) h - 2.0f, 5.0f);
    }
    else
    {
        // Rows that are not highlighted are slightly dimmed, to about 90 percent.
        colour = colour.withAlpha ((juce::uint8) 0xe6);
    }
    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, x + 15, y, w - 30, h, juce::Justification::centredLeft, 1);
}

// Without a standard height a row is 26 high and a separator 13. The text width is rounded up and
// gets 40 extra; drawing uses 30 of that as margins, which leaves 10 to spare.
void PresetTypeDropdownLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
    int& idealHeight)
{
    const int height = standardHeight > 0 ? standardHeight : 26;
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = height / 2;
        return;
    }
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 40;
    idealHeight = height;
}

void PresetTypeDropdownLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    g.setColour (findColour (isButtonDown ? juce::ComboBox::focusedOutlineColourId : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);

    // The chevron spans width - 22 to width - 8: in a box 120 wide, x 98 to 112.
    const float t = (float) width - 25.0f, c = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (t + 3.0f, c - 2.0f);
    chevron.lineTo (t + 10.0f, c + 3.0f);
    chevron.lineTo (t + 17.0f, c - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (isButtonDown ? 0xff : 0x99)));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PresetTypeDropdownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Starts at 8 and ends at width - 22, just where the chevron begins, so long text cannot run
    // under it.
    label.setBounds (8, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

// Keeps the LookAndFeel_V4 options and changes just the parent and the target. The top-level
// component is looked up at each opening, so a box that has moved to another window still gets its
// menu there.
juce::PopupMenu::Options PresetTypeDropdownLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Inside the editor window: a plug-in's own desktop windows can open behind the host's.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withParentComponent (box.getTopLevelComponent()).withTargetComponent (&box);
}
