#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/EditorActions.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/NavigationCardButton.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <array>
#include <atomic>
#include <memory>

/** The card list of the navigation column. Each card opens or closes one view of the editor
    and is bound to its navigation parameter, so that a click, the host or a preset moves it;
    three cards carry a side toggle that switches the limiter, input leveling and hover help.
    Under the adaptive-drive card, while input leveling is on, a readout shows the adaptive
    drive offset with a button that commits it into "drive"; the card pulses while the
    processor evaluates.

    Graphs, limiter and adaptive drive are one exclusive choice of main view. The editor sets a
    card without notification through setCardState when it opens or closes a view itself.
    Without editor actions the cards only follow their parameters.

    Message thread, except parameterChanged and localeChanged, which post themselves there.
*/
class NavigationPanel : public RoundedPanelBase,
                        public juce::Button::Listener,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public Theme::ThemeRefreshable,
                        public juce::Timer,
                        public LocaleListener
{
public:
    enum class Card
    {
        graphs,
        limiter,
        drive,
        adaptiveDrive,
        test,
        help,
        meters,
        split
    };
    static constexpr int numCards = 8;

    /** The card's parameter: "nav1_button", "nav2_button", "nav3_button", "nav5_button",
        "nav6_button", "nav7_button", "nav8_button", "right_column_open". */
    static const char* parameterIdFor (Card card);

    NavigationPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor, EditorActions actions = {});
    ~NavigationPanel() override;

    /** Sets a card's toggle without notification (no parameter is written, no action runs). */
    void setCardState (Card card, bool on);
    bool getCardState (Card card) const;
    NavigationCardButton& getCard (Card card);

    //==============================================================================
    // Adaptive-drive readout

    /** Shows the readout exactly while input leveling is on, with the current offset. */
    void refreshAdaptiveDriveReadout();
    /** Moves the adaptive-drive card's pulse one step while the processor evaluates. */
    void updateAdaptiveDrivePulse();
    /** 30 Hz while evaluating or pulsing, 10 Hz while input leveling is on, else stopped. */
    void updateReadoutTimer();
    /** The commit button's action: folds the offset into "drive" and refreshes the readout. */
    void commitAdaptiveDrive();

    /** The rate the readout wants (0 = none); its timer runs at it while the panel shows. */
    int getReadoutTimerHz() const noexcept { return readoutTimerHz; }
    bool isPulseActive() const noexcept { return pulseActive; }
    float getPulsePhase() const noexcept { return pulsePhase; }

    juce::Label& getAdaptiveDriveCaption() noexcept { return adaptiveDriveCaption; }
    juce::Label& getAdaptiveDriveValue() noexcept { return adaptiveDriveValue; }
    juce::Label& getCommitCaption() noexcept { return commitCaption; }
    ToggleIconButtonComponent& getCommitButton() noexcept { return *commitButton; }

    /** The line above the tile row: its top (0 = none) and width. */
    float getSeparatorY() const noexcept { return separatorY; }
    float getSeparatorWidth() const noexcept { return separatorWidth; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void refreshTheme() override;
    void timerCallback() override;
    void localeChanged() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** Card heights the layout writes: full cards 54 (84 expanded), compact cards 40. */
    static constexpr int fullHeight = 54, fullExpandedHeight = 84, compactHeight = 40;
    /** The readout slot under the adaptive-drive card and the gap above it. */
    static constexpr int readoutSlotHeight = 36, readoutGap = 4;
    static constexpr int tileRowHeight = 66;
    /** How often side-toggle changes made off the message thread are taken while the panel shows. */
    static constexpr int pollIntervalMs = 30;

private:
    using SafePanel = juce::Component::SafePointer<NavigationPanel>;

    // Construction
    void setupAdaptiveDriveReadout();
    void configureNavigationCard (NavigationCardButton& card, const juce::String& title, const juce::String& description,
        const juce::String& eyebrow, const juce::String& status, bool showSideToggle);
    void installSideToggle (Card card, const char* parameterId, bool inverted);
    void syncSideToggle (Card card, bool on);
    void applySideToggleChange (const juce::String& parameterId, bool on);
    void takePendingSideToggleChanges();
    void updatePendingPoll();
    void refreshColours();
    void writeParameter (const char* id, bool on);
    bool readParameter (const char* id, bool fallback) const;
    bool hasEditor() const;
    Card cardOf (const juce::Button* button) const;

    // Layout
    void layoutCardList();
    void hideAllCards();
    int countCompactCards (int space) const;
    void applyCardCompaction (int compactCount);
    int getCardHeight (const NavigationCardButton& card) const;
    void layoutAdaptiveDriveReadout (juce::Rectangle<int> slot);
    bool levelingOn() const;

    juce::Label adaptiveDriveCaption, adaptiveDriveValue, commitCaption;
    std::unique_ptr<ToggleIconButtonComponent> commitButton;

    std::array<std::unique_ptr<NavigationCardButton>, numCards> cards;

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    EditorActions actions;

    float separatorY = 0.0f, separatorWidth = 0.0f, separatorThickness = 2.0f;

    bool pulseActive = false;
    float pulsePhase = 0.0f;
    int readoutTimerHz = 0;

    // Side-toggle parameters changed off the message thread (one bit each, in the order of
    // sideToggleParameters); a poll on the message thread takes them while the panel shows.
    std::atomic<int> pendingSideToggles { 0 };
    // Made on the message thread; asking the framework which thread this is takes a lock.
    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();

    struct PendingPoll : juce::Timer
    {
        explicit PendingPoll (NavigationPanel& p)
            : panel (p)
        {
        }
        void timerCallback() override { panel.takePendingSideToggleChanges(); }
        NavigationPanel& panel;
    } pendingPoll { *this };

    std::array<std::unique_ptr<ParameterBinding>, numCards> attachments;
    ZazEzaLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationPanel)
};
