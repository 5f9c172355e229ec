#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The help strip: explains whatever the pointer is over. The editor's tooltip relay hands it
    the hovered control's tooltip (setHelpText) or, over nothing that has one, asks for the
    default hint of the current language (resetHelpText). Message thread only.
*/
class HelpPanel : public RoundedPanelBase,
                  public Theme::ThemeRefreshable,
                  public LocaleListener
{
public:
    explicit HelpPanel (juce::AudioProcessorValueTreeState& parameters);
    ~HelpPanel() override;

    void setHelpText (const juce::String& text);
    void resetHelpText();

    /** The text shown for a hovered control; empty while the default hint shows. */
    const juce::String& getHelpText() const noexcept { return currentHelpText; }
    juce::String getShownText() const { return textArea.getText(); }
    const juce::TextEditor& getTextArea() const noexcept { return textArea; }

    /** The hint and the caption of the language "current_language" selects. */
    juce::String getDefaultHint() const;
    juce::String getCaption() const;

    /** The text area's colours and the look's colours from the colour table. */
    void applyThemeColours();
    /** The popup, combo box, scroll bar and tooltip colours of the panel's own look. */
    void applyLookAndFeelColours();

    void resized() override;
    void paintContent (juce::Graphics&) override;
    void refreshTheme() override;
    void localeChanged() override;

    /** The caption column on the left. */
    static constexpr int captionWidth = 80;

private:
    void showText (const juce::String& text);

    juce::AudioProcessorValueTreeState& parameters;
    ZazEzaLookAndFeel lookAndFeel;
    juce::TextEditor textArea;
    juce::String currentHelpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
