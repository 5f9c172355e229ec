/*
 * Draws the drop-down's chevron, its upper-case text and its popup menu, reading the font size
 * from the owning container at each call. Colours arrive two ways: applyThemeColours copies the
 * theme's text and chevron colours into colour ids, while the menu's background and item fills are
 * read from WidgetColours as they are drawn. The constructor sets no colour ids, so the
 * framework's defaults hold until applyThemeColours has run. The box background and outline ids
 * are transparent because the container paints the card behind.
 */
#include "ui/foundation/widgets/RoundedDropDownContainer.h"

#include "ui/foundation/widgets/PopupMenuItemPainter.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

using DropDownLookAndFeel = RoundedDropDownContainer::DropDownLookAndFeel;

// Keeps a reference, not a copy, so the container must outlive this object.
DropDownLookAndFeel::DropDownLookAndFeel (RoundedDropDownContainer& o)
    : owner (o)
{
}

DropDownLookAndFeel::~DropDownLookAndFeel() = default;

void DropDownLookAndFeel::applyThemeColours()
{
    using namespace WidgetColours;
    const juce::Colour none (0x00000000);

    // These ids are only defaults: a colour set directly on a combo box or label wins over them,
    // so such components need their own update after a theme change.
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
    // The cast selects the overload that takes an alpha byte; 0xD9 is 217 of 255, so about 85
    // percent opaque and the editor shows faintly through the menu.
    g.setColour (WidgetColours::popupBackground.withAlpha ((juce::uint8) 0xD9));
    g.fillRoundedRectangle (area, 15.0f);
    g.setGradientFill (WidgetColours::makeGlassBorderGradient (area.getTopLeft(), area.getBottomRight()));
    // The stroke is centred on the edge of the area, so only its inner half, 0.7 px, falls within
    // the menu.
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
    // The inactive colour is derived from the plain text colour even for a highlighted item, so a
    // disabled entry looks the same under the mouse.
    const auto plain = findColour (juce::PopupMenu::textColourId);

    PopupMenuItemPainter painter;
    painter.font = getPopupMenuFont();
    painter.textColour = findColour (isHighlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);
    // Halves the existing alpha rather than setting a fixed one: 255 becomes 128, and an already
    // translucent text colour gets fainter in proportion.
    painter.inactiveTextColour = plain.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (plain.getAlpha() * 0.5f)));
    painter.itemFill = WidgetColours::popupItemBackground;
    painter.highlightFill = WidgetColours::popupHighlight;
    painter.drawItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText);
}

juce::Font DropDownLookAndFeel::getPopupMenuFont()
{
    return juce::Font (owner.getTextHeight(), juce::Font::bold);
}

// Draws nothing but the chevron and ignores the framework's button rectangle, so its place depends
// on the box size alone. For a box of 100 by 30, d is 82 and e is 26: the stroke runs from (85,
// 13) down to (90, 18) and up to (95, 13).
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

// The label ends 20 px before the right edge, at x = 80 in a box 100 px wide, which leaves the
// chevron starting at 85 clear of the text. Change these numbers together with those in
// drawComboBox. The label holds its own copies of the font and colours, so a later change on the
// box does not reach it by itself.
void DropDownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (8, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
}

// Starts from the framework's options, so whatever they set besides parent and target stays in
// force; each with-call returns a changed copy.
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
    PopupMenuItemPainter::prepareMenuWindow (menuWindow);
}

void DropDownLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The look-and-feel may also be asked to draw labels outside a combo box, which keep their
    // normal case. During editing the text editor shows the text, so drawing it here as well would
    // double it.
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
    // Allows as many lines as fit whole, but at least one: a 40 px area with a 16 px font gives 2,
    // a 12 px area still gives 1.
    g.drawFittedText (toDisplayUpperCase (label.getText()), textArea, label.getJustificationType(),
        juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}
