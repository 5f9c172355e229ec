#include "ui/navigation/HelpPanel.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/theme/ThemeColours.h"

namespace
{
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
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (textArea);
    textArea.setFont (juce::Font (16.0f));
    textArea.setJustification (juce::Justification::topLeft);
    textArea.setMultiLine (true, true);
    textArea.setReadOnly (true);
    textArea.setCaretVisible (false);
    textArea.setScrollbarsShown (false);
    textArea.setInterceptsMouseClicks (false, false);
    applyThemeColours();
    showText (getDefaultHint());
}

HelpPanel::~HelpPanel()
{
    LocaleManager::getInstance().removeListener (this);
    setLookAndFeel (nullptr);
}

juce::String HelpPanel::getDefaultHint() const
{
    return pickLocalisedText (defaultHints, parameters);
}

void HelpPanel::setHelpText (const juce::String& text)
{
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
    textArea.applyColourToAllText (Theme::Colours::textPrimary, true);
    repaint();
}

void HelpPanel::applyThemeColours()
{
    lookAndFeel.applyThemeColours();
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

void HelpPanel::resized()
{
    textArea.setBounds (getLocalBounds().reduced (10, 6));
}

void HelpPanel::refreshTheme()
{
    applyThemeColours();
    repaint();
}

void HelpPanel::localeChanged()
{
    resetHelpText();
}
