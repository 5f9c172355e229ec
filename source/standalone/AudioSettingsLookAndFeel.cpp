/*
 * Draws the device settings' controls in theme colours and spreads a look-and-feel or a set of
 * colours over a component tree. Colours reach the screen in two ways: the draw methods read the
 * theme on each paint, while applyThemeColours and applyDeviceSelectorColours store copies under
 * JUCE colour ids. After a theme change the stored copies must therefore be written again, and a
 * repaint is enough for the rest. The two tree functions work from the root down and accept a null
 * root.
 */
#include "standalone/AudioSettingsLookAndFeel.h"

#include "ui/theme/ThemeColours.h"

namespace
{
namespace C = Theme::Colours;

// These helpers look the colour up on each call instead of caching it, which is what lets the draw
// methods follow a theme change.
juce::Colour windowBackground() { return C::surfaceBlack.get(); }
juce::Colour deepSurface() { return C::backgroundDeep.get(); }
juce::Colour popupSurface() { return C::surfaceDeepIndigo.get(); }
juce::Colour text() { return C::textPrimary.get(); }
juce::Colour primaryAccent() { return C::accentPrimary.get(); }
juce::Colour secondaryAccent() { return C::accentSecondary.get(); }

// Sets the same five ids as the combo box block in applyThemeColours; change both together,
// because a colour set on a component wins over the one in its look-and-feel.
void colourComboBox (juce::Component& c)
{
    c.setColour (juce::ComboBox::backgroundColourId, deepSurface());
    c.setColour (juce::ComboBox::textColourId, text());
    c.setColour (juce::ComboBox::outlineColourId, secondaryAccent());
    c.setColour (juce::ComboBox::arrowColourId, text());
    c.setColour (juce::ComboBox::focusedOutlineColourId, primaryAccent());
}
} // namespace

CompactAudioLookAndFeel::CompactAudioLookAndFeel()
{
    applyThemeColours();
}

// Overwrites each id with the theme's present colour, so it can be run any number of times. It
// triggers no repaint; the caller does that, as CompactAudioSettingsPanel::refreshTheme does.
void CompactAudioLookAndFeel::applyThemeColours()
{
    const auto clear = juce::Colours::transparentBlack;
    setColour (juce::ResizableWindow::backgroundColourId, clear);

    setColour (juce::ComboBox::backgroundColourId, deepSurface());
    setColour (juce::ComboBox::textColourId, text());
    setColour (juce::ComboBox::outlineColourId, secondaryAccent());
    setColour (juce::ComboBox::arrowColourId, text());
    setColour (juce::ComboBox::focusedOutlineColourId, primaryAccent());

    // 0xfa is 250 of 255, so the menu background is about 98 % opaque.
    setColour (juce::PopupMenu::backgroundColourId, popupSurface().withAlpha ((juce::uint8) 0xfa));
    setColour (juce::PopupMenu::textColourId, text());
    setColour (juce::PopupMenu::highlightedBackgroundColourId, primaryAccent());
    setColour (juce::PopupMenu::highlightedTextColourId, text());

    setColour (juce::Label::textColourId, text());
    setColour (juce::Label::backgroundColourId, clear);

    setColour (juce::TextButton::buttonColourId, deepSurface());
    setColour (juce::TextButton::buttonOnColourId, primaryAccent());
    setColour (juce::TextButton::textColourOffId, text());
    setColour (juce::TextButton::textColourOnId, text());

    setColour (juce::ListBox::backgroundColourId, deepSurface());
    setColour (juce::ListBox::textColourId, text());
    setColour (juce::ListBox::outlineColourId, secondaryAccent());

    setColour (juce::ToggleButton::textColourId, text());
    setColour (juce::ToggleButton::tickColourId, primaryAccent());
    setColour (juce::ToggleButton::tickDisabledColourId, text().withAlpha ((juce::uint8) 0x59));

    // All three scroll bar parts are transparent, so a bar drawn from these colours stays
    // invisible even where it still takes up room.
    setColour (juce::ScrollBar::backgroundColourId, clear);
    setColour (juce::ScrollBar::thumbColourId, clear);
    setColour (juce::ScrollBar::trackColourId, clear);

    setColour (juce::GroupComponent::outlineColourId, secondaryAccent());
    setColour (juce::GroupComponent::textColourId, text());
}

void CompactAudioLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width, h = (float) height;
    // The inset is half of the 1.4 px outline, which keeps the whole stroke inside the component.
    // A 100 x 30 box gives a 98.6 x 28.6 pill with radius 14.3, so its ends are full half circles.
    const auto pill = juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (0.7f);
    const auto radius = pill.getHeight() / 2.0f;

    g.setColour (deepSurface());
    g.fillRoundedRectangle (pill, radius);

    g.setGradientFill (juce::ColourGradient (secondaryAccent(), 0.0f, 0.0f, primaryAccent(), w, h, false));
    g.drawRoundedRectangle (pill, radius, 1.4f);

    juce::Path chevron;
    // The chevron is placed from the right edge and the vertical centre, not from the button area
    // JUCE passes in: in a 100 x 30 box it runs from (81, 13) down to (87, 18) and up to (93, 13).
    chevron.startNewSubPath (w - 19.0f, h / 2.0f - 2.0f);
    chevron.lineTo (w - 13.0f, h / 2.0f + 3.0f);
    chevron.lineTo (w - 7.0f, h / 2.0f - 2.0f);
    g.setColour (text());
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

juce::Font CompactAudioLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (13.0f, juce::Font::bold);
}

// JUCE also measures the menu items with this font, so drawPopupMenuItem takes it from here to
// keep the text and the item width in agreement.
juce::Font CompactAudioLookAndFeel::getPopupMenuFont()
{
    return juce::Font (13.0f, juce::Font::bold);
}

// JUCE draws a label's text with the font returned here, so under this look a font set on the
// label itself has no effect on the drawing.
juce::Font CompactAudioLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (13.0f);
}

void CompactAudioLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
    bool isActive, bool isHighlighted, bool, bool, const juce::String& itemText, const juce::String&, const juce::Drawable*,
    const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (text().withAlpha ((juce::uint8) 0x33));
        // The rule starts 5 px from the left and ends 10 px before the right edge: an item 200 px
        // wide gets it from x 5 to 190.
        g.fillRect (juce::Rectangle<int> (area.getX() + 5, area.getCentreY(), juce::jmax (0, area.getWidth() - 15), 1));
        return;
    }

    // A disabled item gets no highlight under the mouse; it only shows its text at about half
    // opacity below. Ticks, icons, shortcuts and submenu arrows are not drawn.
    if (isHighlighted && isActive)
    {
        g.setColour (primaryAccent());
        g.fillRect (area);
    }

    g.setColour (isActive ? text() : text().withAlpha ((juce::uint8) 0x80));
    g.setFont (getPopupMenuFont());
    g.drawFittedText (itemText, area.reduced (10, 0), juce::Justification::centredLeft, 1);
}

void CompactAudioLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& title,
    const juce::Justification&, juce::GroupComponent&)
{
    // The box ends 3 px inside the left, right and bottom edges. Its top line lies at y 7, the
    // middle of the 14 px title strip.
    const juce::Rectangle<float> box (3.0f, 7.0f, (float) width - 6.0f, (float) height - 10.0f);
    g.setGradientFill (juce::ColourGradient (secondaryAccent(), box.getX(), box.getY(), primaryAccent(), box.getRight(), box.getBottom(), false));
    g.drawRect (box, 1.0f);

    if (title.isEmpty())
        return;

    // The strip is filled with the window colour first to blank the outline behind the title. It
    // covers x 5 to t + 17 and the text box x 7 to t + 15, so 2 px stay free on either side.
    const auto t = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (title));
    g.setColour (windowBackground());
    g.fillRect (5, 0, t + 12, 14);
    g.setColour (text());
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawFittedText (title, 7, 0, t + 8, 14, juce::Justification::centredLeft, 1);
}

//==============================================================================
void CircleButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
    bool highlighted, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // The diameter follows the shorter side, less 2 px, and is held at 0 for a button too small to
    // draw: 26 x 34 gives 24.
    const auto s = juce::jmax (0.0f, juce::jmin (w - 2.0f, h - 2.0f));
    const juce::Rectangle<float> circle ((w - s) / 2.0f + 1.0f, (h - s) / 2.0f + 1.0f, s, s);
    const auto colour = text();

    // Pressed wins over highlighted, so a button that is both gets the strongest fill, 0x66.
    g.setColour (colour.withAlpha ((juce::uint8) (down ? 0x66 : highlighted ? 0x33
                                                                            : 0x22)));
    g.fillEllipse (circle);
    g.setColour (highlighted ? colour : colour.withAlpha ((juce::uint8) 0xaa));
    g.drawEllipse (circle, 1.0f);

    // An inset of 30 % on each side leaves the cross the middle 40 % of the circle: a diameter of
    // 24 gives an inset of 7.2 and a cross 9.6 px wide.
    const auto inset = 0.3f * s;
    const auto cross = circle.reduced (inset);
    g.setColour (colour);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.5f);
    g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, 1.5f);
}

//==============================================================================
void applyLookAndFeelToTree (juce::Component* root, juce::LookAndFeel* lookAndFeel)
{
    if (root == nullptr)
        return;

    // getLookAndFeel also returns an inherited one, so a child that already gets the new look from
    // its parent is left alone and only one with a different look of its own is overwritten. Null
    // never equals the address of a reference, so clearing resets each component visited.
    if (&root->getLookAndFeel() != lookAndFeel || lookAndFeel == nullptr)
        root->setLookAndFeel (lookAndFeel);

    // Iterates over a copy because setLookAndFeel calls lookAndFeelChanged, where a component may
    // add or remove children; one that has moved to another parent meanwhile is skipped.
    const auto children = root->getChildren();
    for (auto* child : children)
        if (child != nullptr && child->getParentComponent() == root)
            applyLookAndFeelToTree (child, lookAndFeel);
}

void applyDeviceSelectorColours (juce::Component* root)
{
    if (root == nullptr)
        return;

    // The colours are set on the components themselves, so they hold whatever look-and-feel is in
    // force. Types without a branch keep their colours, but their children are still visited.
    if (auto* label = dynamic_cast<juce::Label*> (root))
    {
        label->setColour (juce::Label::textColourId, text());
    }
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (root))
    {
        toggle->setColour (juce::ToggleButton::textColourId, text());
        toggle->setColour (juce::ToggleButton::tickColourId, primaryAccent());
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, text().withAlpha ((juce::uint8) 0x59));
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (root))
    {
        colourComboBox (*combo);
    }
    else if (auto* list = dynamic_cast<juce::ListBox*> (root))
    {
        list->setColour (juce::ListBox::backgroundColourId, deepSurface());
        list->setColour (juce::ListBox::textColourId, text());
        list->setColour (juce::ListBox::outlineColourId, secondaryAccent());
    }
    else if (auto* button = dynamic_cast<juce::TextButton*> (root))
    {
        button->setColour (juce::TextButton::buttonColourId, deepSurface());
        button->setColour (juce::TextButton::buttonOnColourId, primaryAccent());
        button->setColour (juce::TextButton::textColourOffId, text());
        button->setColour (juce::TextButton::textColourOnId, text());
    }
    else if (auto* group = dynamic_cast<juce::GroupComponent*> (root))
    {
        group->setColour (juce::GroupComponent::outlineColourId, secondaryAccent());
        group->setColour (juce::GroupComponent::textColourId, text());
    }

    // The descent also reaches parts inside a control, such as the label in a combo box.
    for (auto* child : root->getChildren())
        applyDeviceSelectorColours (child);

    root->repaint();
}
