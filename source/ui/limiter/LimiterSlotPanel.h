#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/limiter/ControlPanel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class DynamicBackgroundContainer;
class MessageThreadPoll;

/** The limiter column, the main view of the limiter route: a header with the limiter's power
    toggle, its title and the GLOBAL, PASS 2, SOFT and HARD section toggles over the control
    panel, which it creates and owns. It also answers how wide the control-panel column is
    ("controlPanelWidthIncrement") and has the editor lay out again when that changes.

    Message thread only, except parameterChanged and localeChanged, which hand their work to the
    message thread (from the audio thread without posting: a flag the panel's poll takes).
*/
class LimiterSlotPanel : public RoundedPanelBase,
                         public juce::Button::Listener,
                         public juce::Slider::Listener,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public LocaleListener
{
public:
    LimiterSlotPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor,
        DynamicBackgroundContainer* background);
    ~LimiterSlotPanel() override;

    /** The control-panel column's width in px: 230 + 100 x the width choice (330 when the
        parameter is missing). */
    int getControlPanelWidth() const;

    static constexpr int defaultControlPanelWidth = 330;
    /** The header row above the control panel. */
    static constexpr int headerHeight = 40;

    ControlPanel& getControlPanel() noexcept { return *controlPanel; }
    ToggleIconButtonComponent& getPowerToggle() noexcept { return powerToggle; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    /** 0 GLOBAL, 1 PASS 2, 2 SOFT, 3 HARD. */
    HorizontalButton& getSectionToggle (int index) noexcept { return *sectionToggles[(size_t) juce::jlimit (0, 3, index)]; }

    void resized() override;
    void parentHierarchyChanged() override;
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void localeChanged() override;

    /** The section toggles' parameters, in toggle order. */
    static constexpr std::array<const char*, 4> sectionParameterIds { "globalNavButton", "pass2NavButton", "autoNavButton",
        "safetyNavButton" };

private:
    void powerToggleClicked();
    void applyParameterChange (const juce::String& parameterID, float newValue);
    void takePendingParameterChanges();
    void post (std::function<void (LimiterSlotPanel&)> call);

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    juce::Label titleLabel;
    ToggleIconButtonComponent powerToggle;
    std::array<std::unique_ptr<HorizontalButton>, 4> sectionToggles;
    std::unique_ptr<ControlPanel> controlPanel;
    ZazEzaLookAndFeel lookAndFeel;

    juce::Slider widthSlider;
    std::unique_ptr<ParameterBinding> widthAttachment;
    std::array<std::unique_ptr<ParameterBinding>, 4> sectionAttachments;

    // Changes the host makes on its audio thread, taken on the message thread by the poll.
    static constexpr std::array<const char*, 4> observedParameters { "pass2NavButton", "autoNavButton", "safetyNavButton",
        "limiter_bypass" };
    std::atomic<std::uint32_t> pendingParameterChanges { 0 };
    std::unique_ptr<MessageThreadPoll> parameterChangePoll;
    juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterSlotPanel)
};
