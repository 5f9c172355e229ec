/*
 * Shows a strip with a localised caption on the left and a read-only text area on the right,
 * holding either a hovered control's text or the default hint. setHelpText and resetHelpText both
 * end in showText, which fills and recolours the text area, while currentHelpText keeps only the
 * text given by setHelpText. Colours are copied into the text area and the panel's own look, so a
 * theme change has to run applyThemeColours again; the caption reads its colour at each paint.
 */
#include "ui/navigation/HelpPanel.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/theme/ThemeColours.h"

namespace
{
LocalisedTextTable captions = { "HELP", "ПОМОЩЬ", "ヘルプ", "AJUDA", "HILFE", "AYUDA", "AIDE" };

// The languages stand in the same order as in captions (English, Russian, Japanese, Portuguese,
// German, Spanish, French); a new one needs the same position in both tables.
LocalisedTextTable defaultHints = {
    "Hover over any parameter to see detailed information.",
    "Наведите курсор на любой параметр, чтобы увидеть подробную информацию.",
    "パラメータにマウスを重ねると詳細情報が表示されます。",
    "Passe o mouse sobre qualquer parâmetro para ver informações detalhadas.",
    "Bewegen Sie die Maus über einen Parameter, um detaillierte Informationen zu sehen.",
    "Pase el ratón sobre cualquier parámetro para ver información detallada.",
    "Survolez n'importe quel paramètre pour voir des informations détaillées.",
};
} // namespace

HelpPanel::HelpPanel (juce::AudioProcessorValueTreeState& p)
    : RoundedPanelBase (15.0f)
    , parameters (p)
{
    setName ("HelpPanel");
    setCardCached (true);
    LocaleManager::getInstance().addListener (this);
    setBorderThickness (1.4f);

    applyLookAndFeelColours();
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (textArea);
    // A TextEditor applies its font to text added later, so this has to come before the first
    // showText below.
    textArea.setFont (juce::Font (16.0f));
    applyThemeColours();
    textArea.setJustification (juce::Justification::topLeft);
    textArea.setMultiLine (true, true);
    textArea.setReadOnly (true);
    textArea.setCaretVisible (false);
    textArea.setScrollbarsShown (false);
    showText (getDefaultHint());
}

HelpPanel::~HelpPanel()
{
    LocaleManager::getInstance().removeListener (this);
    // The look is a member and dies before the Component base does, so the panel must let go of it
    // here.
    setLookAndFeel (nullptr);
}

juce::String HelpPanel::getDefaultHint() const
{
    return pickLocalisedText (defaultHints, parameters);
}

juce::String HelpPanel::getCaption() const
{
    return pickLocalisedText (captions, parameters);
}

void HelpPanel::setHelpText (const juce::String& text)
{
    // An empty text blanks the area; only resetHelpText brings the default hint back.
    currentHelpText = text;
    showText (text);
}

void HelpPanel::resetHelpText()
{
    currentHelpText.clear();
    showText (getDefaultHint());
}

void HelpPanel::showText (const juce::String& text)
{
    textArea.setText (text, juce::dontSendNotification);
    // A TextEditor stores a colour with each run of text, and setColour alone reaches only text
    // added later, hence the recolouring of what is already there.
    textArea.applyColourToAllText (Theme::Colours::textPrimary, true);
    textArea.setColour (juce::TextEditor::textColourId, Theme::Colours::textPrimary);
    repaint();
}

void HelpPanel::applyThemeColours()
{
    applyLookAndFeelColours();

    const juce::Colour text = Theme::Colours::textPrimary;
    textArea.setColour (juce::TextEditor::textColourId, text);
    textArea.setColour (juce::TextEditor::highlightedTextColourId, text);
    textArea.setColour (juce::CaretComponent::caretColourId, text);
    textArea.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    textArea.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textArea.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textArea.setColour (juce::TextEditor::highlightColourId, text.withAlpha ((juce::uint8) 0x2E));
    textArea.applyColourToAllText (text, true);
}

void HelpPanel::applyLookAndFeelColours()
{
    const juce::Colour text = Theme::Colours::textPrimary;
    const juce::Colour base = Theme::Colours::surfaceBlack;
    const juce::Colour accent = Theme::Colours::accentPrimary;
    const juce::Colour outlineGrey = Theme::Colours::fixedGrey60;
    auto& l = lookAndFeel;

    l.setColour (juce::PopupMenu::backgroundColourId, base.withAlpha ((juce::uint8) 0x4C));
    l.setColour (juce::PopupMenu::textColourId, text);
    l.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffa6dbff));
    l.setColour (juce::PopupMenu::highlightedTextColourId, text);
    l.setColour (juce::PopupMenu::headerTextColourId, accent);
    l.setColour (juce::ComboBox::backgroundColourId, base.withAlpha ((juce::uint8) 0x4C));
    l.setColour (juce::ComboBox::textColourId, text);
    l.setColour (juce::ComboBox::outlineColourId, outlineGrey);
    l.setColour (juce::ComboBox::buttonColourId, accent);
    l.setColour (juce::ComboBox::arrowColourId, text);
    l.setColour (juce::ComboBox::focusedOutlineColourId, accent);
    l.setColour (juce::ScrollBar::thumbColourId, text.withAlpha ((juce::uint8) 0x4C));
    l.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    l.setColour (juce::TooltipWindow::textColourId, text);
    l.setColour (juce::TooltipWindow::backgroundColourId, base.withAlpha ((juce::uint8) 0xCF));
    l.setColour (juce::TooltipWindow::outlineColourId, accent);
}

void HelpPanel::resized()
{
    // Each size is taken from what is left, so none goes negative. At 400 x 60: c = 80, g = 15, m
    // = 3, a = 305, giving the text area x 95, y 3, width 295, height 54. At a width of 60 the
    // caption takes everything and the text area gets width 0.
    const auto W = getWidth(), H = getHeight();
    const auto c = juce::jmin (W, captionWidth);
    const auto g = juce::jmin (W - c, 15);
    const auto m = juce::jmin (H, 3);
    const auto a = W - c - g;
    textArea.setBounds (c + g, m, a - juce::jmin (a, 10), (H - m) - juce::jmin (H - m, 3));
}

void HelpPanel::paintContent (juce::Graphics& g)
{
    g.setColour (Theme::Colours::textPrimary);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText (getCaption(), juce::Rectangle<int> (0, 0, juce::jmin (getWidth(), captionWidth), getHeight()),
        juce::Justification::centred, true);
}

void HelpPanel::refreshTheme()
{
    applyThemeColours();
    textArea.repaint();
    repaint();
}

void HelpPanel::localeChanged()
{
    // The stored text is a finished string that cannot be translated here, so it is dropped for
    // the hint in the new language until setHelpText is called again.
    resetHelpText();
    repaint();
}
