#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"
#include "ui/meters/LoudnessQuadValueSection.h"
#include "ui/meters/MeterSectionWithSlider.h"
#include "ui/theme/ThemeManager.h"

#include <array>
#include <memory>

/** The loudness panel: five columns (the input's four figures, its true peak, the output's four
    figures, its true peak, and output minus input), an on/off toggle for loudness metering
    ("loudnessMeterEnabled") and a reset button.

    While it shows, a 16 ms timer reads the processor's loudness readings (unless metering is
    off: the panel then freezes), smooths each over six ticks and refreshes the columns. The
    reset clears the processor's readings and puts the display back to -60 LUFS, 0 LU and
    -100 dBTP. Message thread only (localeChanged posts itself there).
*/
class LoudnessMeterContainer : public RoundedPanelBase,
                               public juce::Timer,
                               public LocaleListener,
                               public juce::AudioProcessorValueTreeState::Listener,
                               private juce::ChangeListener
{
public:
    enum class Source
    {
        graphPanel = 0,
        window = 1
    };

    /** The twelve displayed values: input then output, each momentary, short-term,
        integrated, range, true peak left and right. */
    enum Value
    {
        momentary,
        shortTerm,
        integrated,
        range,
        truePeakLeft,
        truePeakRight,
        valuesPerSide
    };

    static constexpr int refreshIntervalMs = 16;
    static constexpr int smoothingSteps = 6;
    static constexpr int columnWidth = 101;

    LoudnessMeterContainer (const juce::String& name, YSRALimiterAudioProcessor& processor,
        juce::AudioProcessorValueTreeState& parameters, juce::LookAndFeel* lookAndFeel, Source source, bool framed);
    ~LoudnessMeterContainer() override;

    /** Only with a parent: the displayed values back to -60, 0 and -100 with no ramp, then the
        columns refresh. */
    void resetDisplay();
    /** The reset button's action: the processor's readings, then the display. */
    void resetAll();

    float getDisplayedValue (int side, Value value) const noexcept { return displayed[(size_t) (side * valuesPerSide + value)]; }

    LoudnessQuadValueSection& getInputValues() noexcept { return *inputValues; }
    LoudnessQuadValueSection& getOutputValues() noexcept { return *outputValues; }
    LoudnessQuadValueSection& getDeltaValues() noexcept { return *deltaValues; }
    MeterSectionWithSlider& getInputTruePeak() noexcept { return *inputTruePeak; }
    MeterSectionWithSlider& getOutputTruePeak() noexcept { return *outputTruePeak; }
    ToggleButtonContainer& getEnableToggle() noexcept { return *enableToggle; }
    ToggleButtonContainer& getResetButton() noexcept { return *resetButton; }

    void timerCallback() override;
    void localeChanged() override;
    void parameterChanged (const juce::String&, float) override {}
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void resized() override;

private:
    /** A theme change: the true-peak columns copied colours (the value cards read theirs at
        every refresh). A detached window is not in the editor's tree, so the panel listens. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void setInitialValues();
    void refreshChildren();
    void updateShowingState();
    std::function<float()> valueGetter (int side, Value value) const;
    std::function<float()> deltaGetter (Value value) const;

    const Source source;
    const juce::String name;
    YSRALimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const bool framed;

    std::unique_ptr<LoudnessQuadValueSection> inputValues;
    std::unique_ptr<MeterSectionWithSlider> inputTruePeak;
    std::unique_ptr<LoudnessQuadValueSection> outputValues;
    std::unique_ptr<MeterSectionWithSlider> outputTruePeak;
    std::unique_ptr<LoudnessQuadValueSection> deltaValues;
    std::unique_ptr<ToggleButtonContainer> resetButton, enableToggle;

    std::array<float, 2 * valuesPerSide> displayed {};
    std::array<juce::LinearSmoothedValue<float>, 2 * valuesPerSide> smoothers;
    // An ancestor hidden (a graph panel the editor hides) stops the timer too.
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeterContainer)
};
