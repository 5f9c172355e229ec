#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <array>
#include <atomic>
#include <memory>

class DynamicBackgroundContainer;

/** The drive/reduction curve of one limiter type at a time: a plot of the six points that map
    the drive (0..20 dB) to a threshold adjustment (-1..1), the curve the engine follows through
    them, the type's analytic function as a reference, and a marker where the engine last
    evaluated. Points 1..4 move in drive and value, points 0 and 5 in value only; "useMathFunctions"
    locks them and dims the plot. Four tabs choose the type.

    Message thread only, except parameterChanged: host automation stores into the atomic point
    cache without a lock, and the repaint follows on the message thread.
*/
class DriveReductionEditor : public RoundedPanelBase,
                             public juce::Button::Listener,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public Theme::ThemeRefreshable,
                             public juce::Timer,
                             public LocaleListener
{
public:
    DriveReductionEditor (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor, int limiterType,
        DynamicBackgroundContainer* background);
    ~DriveReductionEditor() override;

    /** Polls the engine readout exactly while the editor is showing; the hosting panel calls
        it when its own visibility or parent changes. */
    void updatePolling();

    /** Copies the ten edited parameters of the shown type into the point cache. */
    void refreshPointsFromParameters();

    /** The curve through the cached points at a drive in dB (the engine's interpolation). */
    float evaluateCurve (float drive) const;

    /** 1..6 for the first of points 0..5 within 8 px of the position, 0 for none. */
    int findPointAt (juce::Point<int> position) const;

    int getLimiterType() const noexcept { return limiterType.load(); }
    /** The drive (dB) and value of cached point k (0..5). */
    float getPointDrive (int k) const;
    float getPointValue (int k) const;
    bool isDragging() const noexcept { return dragging.load(); }
    bool isMathMode() const { return mathToggle->getToggleState(); }

    /** The plot's width in px (at least 340); the plot is (50, 80, width, 180). */
    int getPlotWidth() const noexcept { return juce::jmax (getWidth() - 70, 340); }
    juce::Rectangle<float> getPlotArea() const { return { 50.0f, 80.0f, (float) getPlotWidth(), 180.0f }; }
    float xForDrive (float drive) const noexcept { return 50.0f + (float) getPlotWidth() * drive / 20.0f; }
    static float yForValue (float value) noexcept { return 80.0f + (1.0f - (value + 1.0f) * 0.5f) * 180.0f; }

    static constexpr int curveSamples = 201;
    /** The drawn curve and analytic function: the drive of sample i is i / 200 x 20 dB. */
    std::array<juce::Point<float>, curveSamples> getCurvePoints() const;
    std::array<juce::Point<float>, curveSamples> getFormulaPoints() const;

    /** The engine readout the marker shows, as last taken by the timer. */
    struct Probe
    {
        float drive = -1000.0f, value = -1000.0f;
        bool valid = false;
        int type = -1;
    };
    Probe getShownProbe() const noexcept { return shownProbe; }
    /** Whether the marker is drawn: a valid readout of the shown type. */
    bool isProbeShown() const noexcept { return shownProbe.valid && shownProbe.type == getLimiterType(); }

    HorizontalButton& getMathToggle() noexcept { return *mathToggle; }
    HorizontalButton& getTypeTab (int type) noexcept { return *typeTabs[(size_t) juce::jlimit (0, 3, type)]; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getYAxisTitle() noexcept { return yAxisTitle; }
    juce::Label& getXAxisTitle() noexcept { return xAxisTitle; }

    /** The parameter-id prefix of a limiter type's points. */
    static const char* prefixFor (int type) noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void paintContent (juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    void buttonClicked (juce::Button*) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void refreshTheme() override;
    /** Every 33 ms while showing: takes the engine readout and any host change of a point. */
    void timerCallback() override;
    void localeChanged() override;

private:
    /** Cache slots: r0, d1, r1, d2, r2, d3, r3, d4, r4, r5. */
    enum Slot
    {
        r0,
        d1,
        r1,
        d2,
        r2,
        d3,
        r3,
        d4,
        r4,
        r5,
        numSlots
    };
    static int slotForSuffix (const juce::String& suffix) noexcept;
    static juce::String suffixForSlot (int slot);

    void selectType (int type);
    void writePoint (int slot, float plainValue);
    void endDrag();
    void endDragGestures();
    void paintGridAndLabels (juce::Graphics&) const;
    /** The wash, grid and axis labels, kept as a picture until the size, scale, text colour or
        language changes: they are most of the text a repaint would otherwise draw. */
    void drawGridLayer (juce::Graphics&);
    void paintPoints (juce::Graphics&) const;
    void paintProbe (juce::Graphics&) const;
    juce::Font labelFont (float height) const;

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    std::atomic<int> limiterType;
    std::array<std::atomic<float>, numSlots> cache;

    int selectedPoint = 0; // 0 none, 1..6 points 0..5
    juce::Point<int> pressPosition;
    float startDrive = 0.0f, startValue = 0.0f;
    std::atomic<bool> dragging { false };
    std::array<bool, numSlots> gestureOpen {};

    Probe shownProbe;
    juce::Image gridLayer;
    juce::String gridLayerKey;
    std::atomic<bool> repaintRequested { false };

    juce::Label titleLabel { "titleLabel" }, yAxisTitle { "yAxisTitle" }, xAxisTitle { "xAxisTitle" };
    std::unique_ptr<HorizontalButton> mathToggle;
    std::array<std::unique_ptr<HorizontalButton>, 4> typeTabs;
    std::unique_ptr<ParameterBinding> mathAttachment;
    ZazEzaLookAndFeel lookAndFeel;
    juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveReductionEditor)
};
