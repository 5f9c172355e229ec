#pragma once

#include "core/MessageThreadPoll.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** The floating panel of eight toggles that open and close the detached graph windows.

    Each toggle is bound to its window-button parameter: a click writes the parameter and asks
    the processor to open or close the window; a parameter change from anywhere else (automation,
    a state load, a window hiding itself) flips the toggle through its binding, on the message
    thread, and opens or closes the window the same way, also while the popup is hidden. The
    loudness toggle also carries the loudness meter's on switch. Message thread, except
    parameterChanged and localeChanged. */
class GraphButtonPopup : public RoundedPanelBase,
                         public Theme::ThemeRefreshable,
                         public juce::Button::Listener,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public LocaleListener
{
public:
    static constexpr int numWindowButtons = 8;

    GraphButtonPopup (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~GraphButtonPopup() override;

    /** Set by the owner; the close button calls it. */
    std::function<void()> onClose;

    HorizontalButton& getCloseButton() noexcept { return closeButton; }
    /** Buttons 0 to 6 are HorizontalButtons, 7 the loudness HorizontalButtonWToggle. */
    juce::Button& getWindowButton (int index) noexcept { return *windowButtons[(size_t) juce::jlimit (0, numWindowButtons - 1, index)]; }
    HorizontalButtonWToggle& getLoudnessButton() noexcept { return *loudnessButton; }
    const char* getParameterId (int index) const noexcept;

    void resized() override;
    void refreshTheme() override;
    void buttonClicked (juce::Button* button) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void localeChanged() override;

private:
    void openOrClose (int index, bool open);
    void takeLoudnessChange();

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    RoundedPanelBase backing1 { 15.0f }, backing2 { 15.0f };
    HorizontalButton closeButton { "CloseButton" };
    std::array<std::unique_ptr<juce::Button>, numWindowButtons> windowButtons;
    HorizontalButtonWToggle* loudnessButton = nullptr;
    std::array<std::unique_ptr<ParameterBinding>, numWindowButtons> attachments;
    ZazEzaLookAndFeel lookAndFeel;

    // parameterChanged may run on the audio thread: it only stores this, the poll takes it.
    static constexpr int noChange = -1;
    std::atomic<int> pendingLoudness { noChange };
    std::unique_ptr<MessageThreadPoll> loudnessPoll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphButtonPopup)
};
