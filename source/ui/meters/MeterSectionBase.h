#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/HorizontalLineSliderLookAndFeel.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/meters/CompositeMeter.h"
#include "ui/theme/ThemeRefreshable.h"

#include <functional>
#include <memory>

/** What the column and the row form of a meter section share: the card, the two-channel meter
    over the whole section, the gain slider bound to a parameter, the value readout that can be
    clicked and typed into, and the adaptive-drive readout beside it.

    The readouts change only through updateValueDisplay: forced on slider moves, typed values and
    new titles or sources, and at most ten times a second from the owner's refresh tick while
    adaptive sources are set. A value being typed is never overwritten. Message thread only.
*/
class MeterSectionBase : public RoundedPanelBase,
                         public Theme::ThemeRefreshable
{
public:
    /** Six level callbacks: the left ones feed the first channel, the right ones the second. */
    struct LevelSources
    {
        std::function<float()> leftPrimary, rightPrimary, leftSecondary, rightSecondary, leftReadout, rightReadout;
    };

    ~MeterSectionBase() override;

    /** The slider's tooltip, when the section has a slider. */
    void setSliderTooltip (const juce::String& text);

    /** While off, the refresh tick neither updates the readouts nor repaints the meter. */
    void setRefreshEnabled (bool shouldRefresh) noexcept { refreshEnabled = shouldRefresh; }
    bool isRefreshEnabled() const noexcept { return refreshEnabled; }

    /** Refreshes the title, value and adaptive texts: at most every 100 ms unless forced, and
        only for a section with adaptive sources unless forced. */
    void updateValueDisplay (bool force);

    /** Reads the text typed into the value label into the slider (and so the parameter). */
    void applyTypedValue();

    void refreshTheme() override;

    const juce::String& getTitle() const noexcept { return title; }
    bool hasSliderAndParameter() const noexcept { return hasSlider && slider != nullptr; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::Label& getAdaptiveLabel() noexcept { return adaptiveLabel; }
    juce::Slider* getSlider() noexcept { return slider.get(); }
    Gui::CompositeMeter& getMeter() noexcept { return *meter; }

    static constexpr int throttleMs = 100;
    static constexpr const char* layoutToggleTooltip =
        "Change metering panel between row and column layout. Toggle between horizontal and vertical meter arrangements.";

protected:
    struct Style
    {
        bool showReadout, inverted, reductionStyle, horizontal;
        juce::Slider::SliderStyle sliderStyle;
        juce::Justification valueJustification, adaptiveJustification;
        float adaptiveFontHeight;
    };

    MeterSectionBase (const juce::String& title, YSRALimiterAudioProcessor& processor, LevelSources sources,
        juce::AudioProcessorValueTreeState* parameters, const juce::String& parameterId, const Style& style,
        std::unique_ptr<HorizontalLineSliderLookAndFeel> sliderLook);

    /** Stores the title and shows it at once, with or without a slider. */
    void storeTitle (const juce::String& newTitle);

    void setAdaptiveSources (std::function<bool()> enabled, std::function<float()> value);
    bool hasAdaptiveSources() const noexcept { return adaptiveEnabled != nullptr || adaptiveValue != nullptr; }

    /** The refresh tick: the throttled readout update (with adaptive sources), then the meter. */
    void refreshTick();

    /** True when a typed text, after an optional sign, begins with a digit or a point and a digit. */
    static bool startsWithNumber (const juce::String& text);
    /** The adaptive readout's number: one decimal, "---" for a value that is not finite. */
    static juce::String formatAdaptiveValue (float value);

    /** The width of a text in a label's font, rounded up. */
    static int textWidth (const juce::Label& label, const juce::String& text);

    virtual void applyThemeColours();
    /** Repaints the section's own extra controls after a theme change. */
    virtual void repaintExtras() {}

    juce::String title;
    YSRALimiterAudioProcessor& processor;
    const bool hasSlider;
    juce::Label titleLabel, valueLabel, adaptiveLabel;
    std::unique_ptr<Gui::CompositeMeter> meter;
    std::unique_ptr<HorizontalLineSliderLookAndFeel> sliderLookAndFeel;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<ParameterBinding> attachment;
    const Style style;

    std::function<bool()> adaptiveEnabled;
    std::function<float()> adaptiveValue;

    juce::uint32 lastUpdateMs = 0;
    juce::String cachedValueText, cachedAdaptiveText;
    int cachedValueTextWidth = -1;
    bool refreshEnabled = true;

private:
    void setupValueLabelEditing();
    void setupAdaptiveLabel();
    void createSlider();
    void setupSlider();
    void applySliderColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSectionBase)
};
