/*
 * A single-line pill-shaped field that draws its own text. The base editor still handles typing,
 * the caret position and scrolling, but its text is transparent; paint draws the background and
 * outline, and paintOverChildren adds the caret and then the text, mask or placeholder. Colours
 * are copied from the theme slots, so applyThemeColours must run again after a theme change.
 */
#include "ui/signin/TransparentTextEditor.h"

#include "ui/signin/SignInColours.h"

namespace
{
bool isActiveForTyping (const juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child component of the editor.
    return editor.hasKeyboardFocus (true) && ! editor.isReadOnly() && editor.isEnabled();
}
} // namespace

TransparentTextEditor::PillShapedTextEditorLookAndFeel::PillShapedTextEditorLookAndFeel()
{
    setColour (juce::TextEditor::backgroundColourId, SignInColours::fieldTint.get().withAlpha (0.4f));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x4dffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    // A see-through colour lets the menu window be non-opaque, so the corners outside the rounded
    // background can stay clear.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

void TransparentTextEditor::PillShapedTextEditorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
    juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.5f);
}

void TransparentTextEditor::PillShapedTextEditorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
    juce::TextEditor& editor)
{
    const auto id = isActiveForTyping (editor) ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId;
    // findColour prefers a colour set on the editor itself to the one in the look, so the values
    // from applyThemeColours win over the look's defaults.
    g.setColour (editor.findColour (id));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, (float) height * 0.5f, 1.5f);
}

void TransparentTextEditor::PillShapedTextEditorLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (SignInColours::nearBlack.get());
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 8.0f, 1.0f);
}

void TransparentTextEditor::PillShapedTextEditorLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
    const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

//==============================================================================
TransparentTextEditor::TransparentTextEditor (const juce::String& componentName, juce::juce_wchar passwordCharacter)
    : juce::TextEditor (componentName, passwordCharacter)
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setReadOnly (false);
    setScrollbarsShown (false);
    setCaretVisible (true);
    setPopupMenuEnabled (true);
    setOpaque (false);
    applyThemeColours();
    setFont (juce::Font (14.0f, juce::Font::plain));
    setIndents (10, 8);
    setLookAndFeel (&look);
}

TransparentTextEditor::~TransparentTextEditor()
{
    // The base editor is destroyed after this class's members, so it must not keep pointing at
    // look.
    setLookAndFeel (nullptr);
}

void TransparentTextEditor::applyThemeColours()
{
    look.setColour (juce::TextEditor::backgroundColourId, SignInColours::fieldTint.get().withAlpha (0.4f));
    // Newly typed text takes this colour, which keeps the base editor's own drawing invisible;
    // otherwise characters would appear twice.
    setColour (juce::TextEditor::textColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::backgroundColourId, SignInColours::fieldTint.get().withAlpha (0.4f));
    setColour (juce::TextEditor::outlineColourId, SignInColours::fieldOutline.get());
    setColour (juce::TextEditor::focusedOutlineColourId, SignInColours::focusedFieldOutline.get());
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    // Text already typed keeps the colour it was inserted with; the base editor must draw none.
    applyColourToAllText (juce::Colours::transparentBlack, true);
}

void TransparentTextEditor::setPlaceholder (const juce::String& text, juce::Colour colour)
{
    // Kept here as well as in the base editor because paintOverChildren draws the placeholder
    // itself.
    placeholder = text;
    placeholderColour = colour;
    setTextToShowWhenEmpty (text, colour);
    repaint();
}

bool TransparentTextEditor::isCaretShown() const
{
    return isActiveForTyping (*this) && isEnabled();
}

juce::String TransparentTextEditor::getDisplayedText() const
{
    const auto text = getText();
    const auto mask = getPasswordCharacter();
    if (mask == 0)
        return text;

    // One mask character stands for each typed one, so a text of five characters shows five marks.
    return juce::String::repeatedString (juce::String::charToString (mask), text.length());
}

void TransparentTextEditor::paint (juce::Graphics& g)
{
    getLookAndFeel().fillTextEditorBackground (g, getWidth(), getHeight(), *this);
    getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
}

void TransparentTextEditor::paintOverChildren (juce::Graphics& g)
{
    if (isCaretShown())
    {
        // Drawn before the clip region is reduced, so the text area does not cut the caret off.
        const auto caret = getCaretRectangleForCharIndex (getCaretPosition());
        g.setColour (findColour (juce::CaretComponent::caretColourId));
        g.fillRect (caret.withWidth (2));
    }

    const auto border = getBorder();
    const auto horizontalBorder = border.getLeftAndRight();
    auto x = juce::jmin (getLeftIndent(), juce::jmax (0, getWidth() - horizontalBorder));
    // The clamps keep a tiny editor from giving negative sizes. For an editor of 200 by 36 with
    // indents of 10 and 8 and a horizontal border of 4 in total, the area starts at 10, 8 and
    // measures 186 by 20.
    auto area = juce::Rectangle<int> (x, getTopIndent(), juce::jmax (0, getWidth() - horizontalBorder - getLeftIndent()),
        juce::jmax (0, getHeight() - 2 * getTopIndent()));

    // The base editor scrolls long text sideways; the drawn text follows so the caret stays in view.
    const auto firstCharacterX = getCaretRectangleForCharIndex (0).getX();
    // Taken before the shift, so scrolled text is cut at the left indent instead of running over
    // the pill's edge.
    const auto clip = area;
    if (firstCharacterX < getLeftIndent())
    {
        // If the first character has scrolled to -30 with an indent of 10, the shift is 40: the
        // area moves from 10 to -30 and widens from 186 to 226, which leaves its right edge at
        // 196.
        const auto shift = getLeftIndent() - firstCharacterX;
        area = area.withX (area.getX() - shift).withWidth (area.getWidth() + shift);
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    g.setFont (getFont());

    if (! isEmpty())
    {
        // textColour is the visible colour; the editor's own textColourId stays transparent.
        g.setColour (textColour);
        // No ellipsis here, since long text scrolls with the caret; the placeholder does not
        // scroll and is shortened with one.
        g.drawText (getDisplayedText(), area, juce::Justification::centredLeft, false);
    }
    else if (placeholder.isNotEmpty())
    {
        g.setColour (placeholderColour);
        g.drawText (placeholder, area, juce::Justification::centredLeft, true);
    }
}
