/*
 * Paints text boxes and drop-downs as dark pills with a gradient edge, and colours their text,
 * selection, caret and menu. applyThemeColours copies the theme into the look's colour table,
 * which the constructor fills first. The paint methods read WidgetColours while painting instead,
 * so after a theme change a repaint is enough for the pills, but the arrow, text and menu keep
 * their old colours until applyThemeColours runs again.
 */
#include "ui/settings/ManualDialogLookAndFeel.h"

#include "ui/foundation/widgets/WidgetColours.h"

ManualDialogLookAndFeel::ManualDialogLookAndFeel()
{
    applyThemeColours();
}

void ManualDialogLookAndFeel::applyThemeColours()
{
    using namespace WidgetColours;
    const juce::Colour panel = darkBase, textColour = text, outline = dropDownInnerStroke;
    const juce::Colour primary = primaryAccent, secondary = secondaryAccent;

    setColour (juce::ComboBox::backgroundColourId, panel);
    setColour (juce::ComboBox::textColourId, textColour);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::arrowColourId, primary);
    setColour (juce::TextEditor::backgroundColourId, panel);
    setColour (juce::TextEditor::textColourId, textColour);
    setColour (juce::TextEditor::outlineColourId, outline);
    // Alpha 102 of 255 is 40 percent; selected text keeps its normal colour and has to stay
    // readable on this.
    setColour (juce::TextEditor::highlightColourId, secondary.withAlpha ((juce::uint8) 102));
    setColour (juce::TextEditor::highlightedTextColourId, textColour);
    setColour (juce::CaretComponent::caretColourId, textColour);
    setColour (juce::PopupMenu::backgroundColourId, panel);
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, secondary);
    setColour (juce::PopupMenu::highlightedTextColourId, textColour);
}

void ManualDialogLookAndFeel::paintPill (juce::Graphics& g, int width, int height, bool active)
{
    using namespace WidgetColours;
    const auto w = (float) width, h = (float) height;
    // The inset of 0.7 is half the 1.4 stroke, so the outline lies wholly inside the bounds and is
    // not clipped. A box 30 high gives a pill 28.6 high with corners of 14.3; below 1.4 the size
    // stops at zero instead of going negative.
    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));
    const auto corner = r.getHeight() * 0.5f;

    g.setColour (darkBase);
    g.fillRoundedRectangle (r, corner);

    const juce::Colour primary = primaryAccent, secondary = secondaryAccent;
    const auto from = active ? primary.withAlpha ((juce::uint8) 217) : secondary;
    const auto to = active ? secondary.withAlpha ((juce::uint8) 217) : primary;
    g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, w, h, false));
    g.drawRoundedRectangle (r, corner, 1.4f);
}

void ManualDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (0.0f, width - 1.4f), juce::jmax (0.0f, height - 1.4f));
    g.setColour (WidgetColours::darkBase);
    g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
}

void ManualDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor keeps its filled pill but gets no outline.
    if (! editor.isEnabled())
        return;
    const auto focused = editor.hasKeyboardFocus (true);
    const juce::Colour primary = WidgetColours::primaryAccent, secondary = WidgetColours::secondaryAccent;
    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (0.0f, width - 1.4f), juce::jmax (0.0f, height - 1.4f));
    const auto from = focused ? primary.withAlpha ((juce::uint8) 217) : secondary;
    const auto to = focused ? secondary.withAlpha ((juce::uint8) 217) : primary;
    g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, (float) width, (float) height, false));
    g.drawRoundedRectangle (r, r.getHeight() * 0.5f, 1.4f);
}

void ManualDialogLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    // The hover test includes child components, as the box's text label lies over it.
    paintPill (g, width, height, isButtonDown || box.isMouseOver (true));

    // The arrow sits in a square at the right end: at 200 by 30 it spans x 178 to 192 and y 12 to
    // 18.
    const auto side = (float) juce::jmin (width, height);
    const auto left = (float) width - side + 8.0f, right = (float) width - 8.0f;
    const auto mid = (float) height * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (left, mid - 3.0f, (left + right) * 0.5f, mid + 3.0f, right, mid - 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}
