#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/bars/BarMenuLookAndFeel.h"
#include "ui/bars/BottomMenuComponent.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/settings/MigrationDialog.h"
#include "ui/theme/ThemeRefreshable.h"

#include <atomic>
#include <functional>
#include <memory>

/** The bar along the editor's bottom edge: the MENU button with its popup, the globe button of
    the language menu, up to three status pills in the middle (adaptive input analysing, the
    internal audio player, a forced peak-detection warning) and the migration pill that
    announces pending data migrations and opens the migration dialog.

    It keeps the interface language in step with "current_language" and runs the automatic
    migrations when it is built and after each profile sync. Message thread; the listener
    operations accept any thread and post themselves (dropped when the bar has gone).
*/
class BottomBarPanel : public RoundedPanelBase,
                       public Theme::ThemeRefreshable,
                       public LocaleListener,
                       public juce::AudioProcessorValueTreeState::Listener,
                       public juce::ValueTree::Listener,
                       public juce::Timer
{
public:
    BottomBarPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~BottomBarPanel() override;

    /** Whether the adaptive input gain is analysing. The adaptive drive's evaluation sets it
        when it exists; empty means nothing analyses. Read on the message thread. */
    std::function<bool()> isAdaptiveInputAnalysing;

    //==============================================================================
    // Language menu
    void rebuildLanguageTables();
    /** currentLanguageIndex from "current_language"; with apply, loads that language when the
        locale manager is on another one. */
    void syncLanguageFromParameter (bool apply);
    void showLanguagePopupMenu();
    /** The language menu as shown: one item per language (ids 1 to 7), the current one ticked. */
    juce::PopupMenu buildLanguageMenu();
    /** A menu result: 0 or less (dismissed) changes nothing. */
    void languageMenuItemChosen (int result);

    const juce::StringArray& getLanguageCodes() const noexcept { return languageCodes; }
    const juce::StringArray& getLanguageLabels() const noexcept { return languageLabels; }
    int getCurrentLanguageIndexShown() const noexcept { return currentLanguageIndex; }
    juce::LookAndFeel& getLanguageMenuLookAndFeel() noexcept { return *languageMenuLook; }

    //==============================================================================
    // Status pills and migration pill
    void updateAdaptiveInputStatus();
    void updatePeakDetectionWarning();
    void setInternalAudioPlayerStatus (bool enabled);
    void updateMigrationPill();
    void showMigrationDialog();

    /** Whether parameter changes made off the message thread are being taken: only while the
        bar shows. */
    bool isParameterPollRunning() const noexcept { return parameterPoll.isTimerRunning(); }

    /** After every layout of the editor: an open menu popup is placed again and raised. */
    void refreshMenuPopupPlacement();

    BottomMenuComponent& getBottomMenu() noexcept { return *bottomMenu; }
    HorizontalButtonWToggle& getLanguageButton() noexcept { return *languageButton; }
    HorizontalButton& getMigrationPill() noexcept { return *migrationPill; }
    bool isMigrationPillShown() const noexcept { return pillShown; }
    MigrationDialog* getMigrationDialog() const noexcept { return migrationDialog.get(); }
    juce::Label& getAdaptiveInputLabel() noexcept { return adaptiveInputLabel; }
    juce::Label& getPlayerStatusLabel() noexcept { return playerStatusLabel; }
    juce::Label& getPeakDetectionWarningLabel() noexcept { return peakDetectionWarningLabel; }

    /** The status pill's card behind a label (nothing for an empty area). */
    static void drawStatusPillBackground (juce::Graphics&, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour glow, float emphasis);
    /** The label's text glow (nothing for an empty label). */
    static void drawStatusTextGlow (juce::Graphics&, const juce::Label& label, juce::Colour glow, float emphasis);

    //==============================================================================
    void resized() override;
    void paintContent (juce::Graphics&) override;
    void refreshTheme() override;
    void localeChanged() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    using SafeBar = juce::Component::SafePointer<BottomBarPanel>;

    template <typename Call>
    static void post (BottomBarPanel* bar, Call&& call)
    {
        juce::MessageManager::callAsync ([safe = SafeBar (bar), call]
            {
                if (auto* b = safe.getComponent())
                    call (*b); });
    }

    void setStatus (juce::Label& label, bool& shownFlag, bool shown, const juce::String& newText, juce::Colour colour);
    void layoutStatusLabels (juce::Rectangle<int> barArea, juce::Rectangle<int> middle);
    void updateTimerState();
    bool hasParameter (const char* id) const { return parameters.getParameter (id) != nullptr; }
    bool readPlayerEnabled() const;

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    std::unique_ptr<BottomMenuComponent> bottomMenu;
    std::unique_ptr<HorizontalButtonWToggle> languageButton;
    std::unique_ptr<BarMenuLookAndFeel> languageMenuLook;
    juce::StringArray languageCodes, languageLabels;
    int currentLanguageIndex = 0;

    std::unique_ptr<HorizontalButton> migrationPill;
    std::unique_ptr<MigrationDialog> migrationDialog;
    int registryListenerId = -1;
    bool pillShown = false;
    size_t migrationResultsBaseline = 0;

    juce::Label adaptiveInputLabel, playerStatusLabel, peakDetectionWarningLabel;
    bool adaptiveInputShown = false, playerStatusShown = false, peakDetectionWarningShown = false;

    bool listensToLanguage = false;

    // Host automation may change the parameters on the audio thread, which must not post: it
    // raises these and the poll takes them on the message thread while the bar shows (what
    // arrived while it did not is taken as it shows again).
    std::atomic<int> pendingPlayerStatus { -1 }; // -1 none, else 0 or 1
    std::atomic<bool> pendingLanguageSync { false };
    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();
    void takePendingParameterChanges();

    struct ParameterPoll : juce::Timer
    {
        explicit ParameterPoll (BottomBarPanel& b)
            : bar (b)
        {
        }
        ~ParameterPoll() override { stopTimer(); }
        void timerCallback() override { bar.takePendingParameterChanges(); }
        BottomBarPanel& bar;
    };
    // Last, so it stops before what it reads goes.
    ParameterPoll parameterPoll { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomBarPanel)
};
