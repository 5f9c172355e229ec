#pragma once

#include "core/MessageThreadPoll.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"
#include "ui/waveform/AdaptTimelineGeometry.h"
#include "ui/waveform/AdaptTimelineModel.h"
#include "ui/waveform/AdaptTimelineTexts.h"
#include "ui/waveform/TimelineEvidenceComponent.h"
#include "ui/waveform/TimelinePaintLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** The adaptive input leveling's timeline, laid by a waveform host over its plot: phases,
    drive, shadow lanes and events drawn above a strip of tuning controls, an evidence view of
    what the last analysis recorded, and a reset button.

    The host feeds it one DspStateRecord per waveform record (`pushDspState`), tells it its
    transport view and skips both of its rings when asked (`onSkipPendingRecords`). Clicks reach
    the overlay only on the strip and the evidence controls; everywhere else they fall through
    to the host. Message thread, except `parameterChanged`, which only raises a flag.
*/
class WaveformAdaptTimelineOverlay : public juce::Component,
                                     public juce::SettableTooltipClient,
                                     public Theme::ThemeRefreshable,
                                     public RoundedDropDownContainer::Listener,
                                     public juce::AudioProcessorValueTreeState::Listener,
                                     public LocaleListener,
                                     private juce::Timer
{
public:
    class ControlStripPanel;
    class ControlSliderRow;
    class AdvancedDropdownRow;
    class SummaryReadout;

    /** The look of the rows' mini sliders: track, fill (from a centre value when the slider's
        "centeredFill" property is set), and a two-disc thumb. */
    class MiniSliderLnF : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
            juce::Slider::SliderStyle, juce::Slider&) override;
    };

    /** One parameter-bound strip row: the visible row and the hidden slider its attachment drives. */
    struct SliderTriple
    {
        std::unique_ptr<ControlSliderRow> row;
        std::unique_ptr<juce::Slider> hiddenSlider;
        std::unique_ptr<ParameterBinding> attachment;
    };

    WaveformAdaptTimelineOverlay (juce::AudioProcessorValueTreeState& parameters, std::function<void()> onResetRequested, AdaptTimelineModel::Clock clock = {});
    ~WaveformAdaptTimelineOverlay() override;

    //==============================================================================
    /** One waveform record's state (`hasRecord` false: the held values are recorded). */
    void pushDspState (bool hasRecord, const DspStateRecord& record);
    /** Records in a batch (AdaptTimelineModel::pushDspStates), the shown state brought up to
        date once; returns the records taken. */
    int pushDspStates (const DspStateRecord* records, int count);
    void resetTimeline();

    /** Rates of 0 or less are ignored. */
    void setSampleRate (double rate);
    /** Window clamped to 0.5..60 s; a negative offset counts as 0. */
    void setTransportView (double windowSeconds, bool paused, double scrollOffsetSeconds);
    void setOverlayEnabled (bool enabled);
    void expandTimeline();
    void collapseTimeline();
    void toggleExpanded();
    void toggleAdvanced();
    void toggleEvidenceView();

    /** Asked to skip what waits in both of the host's rings (state and waveform alike). */
    std::function<void()> onSkipPendingRecords;

    //==============================================================================
    AdaptTimelineModel& getModel() noexcept { return model; }
    const AdaptTimelineModel& getModel() const noexcept { return model; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getWindowSeconds() const noexcept { return windowSeconds; }
    bool isTransportPaused() const noexcept { return paused; }
    double getScrollOffsetSeconds() const noexcept { return scrollOffsetSeconds; }

    ControlStripPanel& getControlStrip() noexcept { return *controlStrip; }
    SummaryReadout& getSummaryReadout() noexcept { return *summaryReadout; }
    ToggleIconButtonComponent& getInputLevelingToggle() noexcept { return *inputLevelingToggle; }
    ToggleIconButtonComponent& getResetButton() noexcept { return *resetButton; }
    ToggleIconButtonComponent& getAdvancedButton() noexcept { return *advancedButton; }
    ToggleIconButtonComponent& getExpandButton() noexcept { return *expandButton; }
    ToggleIconButtonComponent& getPeakGateToggle() noexcept { return *peakGateToggle; }
    ToggleIconButtonComponent& getEvidenceButton() noexcept { return *evidenceButton; }
    TimelineEvidenceComponent& getEvidenceView() noexcept { return *evidenceView; }
    AdvancedDropdownRow& getBaselineRow() noexcept { return *baselineRow; }
    AdvancedDropdownRow& getShadowModeRow() noexcept { return *shadowModeRow; }

    enum class Row
    {
        targetPercent,
        bend,
        grCount,
        maxDrive,
        grThreshold,
        peakThreshold,
        rampRate,
        evalInterval,
        velocityFloor,
        weightA1Mom,
        weightBRms,
        weightBMom,
        weightCRms,
        weightCMom
    };
    static constexpr int rowCount = 14;
    ControlSliderRow& getRow (Row row) noexcept { return *rows[(size_t) row].row; }
    juce::Slider& getHiddenSlider (Row row) noexcept { return *rows[(size_t) row].hiddenSlider; }

    /** "adaptMaxDriveDb", at least 1; 12 when missing. */
    float maxDriveDb() const;

    //==============================================================================
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void dropDownSelectionChanged (RoundedDropDownContainer* container, int selectedIndex) override;

    void refreshControlVisibility();
    void layoutControlStrip();
    void layoutEvidenceView();
    void updateEvidenceVisibility();
    void refreshExpandButton();
    void syncDropdowns();

private:
    struct RowSpec;
    void setupControlStrip();
    void setupEvidenceView();
    void makeSliderRow (SliderTriple& triple, const RowSpec& spec);
    void applyGrCountClamp();
    void syncDropdown (AdvancedDropdownRow* row);
    void refreshRowLabels();
    void refreshTooltips();
    void refreshDropdownTexts();
    void afterModelChange();
    bool summaryTextChanged() noexcept;
    void updateTimer();
    void timerCallback() override;
    void parentHierarchyChanged() override;
    void takePendingParameterChanges();
    void paintTimeline (juce::Graphics&);
    /** Which history points the plot's columns show this frame. */
    struct PlotColumns
    {
        int shown = 0, available = 0;
        bool anchored = false; // columns take fixed runs of points: the picture scrolls
        int64_t lastRun = 0; // the newest column's run, counted from the first point ever kept
        uint32_t epoch = 0;
    };
    struct EventLabelSprite
    {
        uint64_t key = 0;
        juce::String text;
        int textWidth = -1;
        juce::Image image;
    };
    bool paintPlotLayer (juce::Rectangle<float> graph, juce::Rectangle<float> plot, const PlotColumns& layout, float scale);
    void paintPlotColumns (juce::Graphics&, juce::Rectangle<float> plot, int shown, int from, juce::Rectangle<int> region, double dashOrigin);
    void paintLastPoint (juce::Graphics&, juce::Point<float> centre);
    void paintEvents (juce::Graphics&, juce::Rectangle<float> plot, const AdaptTimelineGeometry::EventWindow& window);
    EventLabelSprite* findEventLabel (uint64_t key);
    EventLabelSprite& makeEventLabel (uint64_t key, const juce::String& label, juce::Colour colour, float fractionY);
    static void drawEventLabel (juce::Graphics&, const juce::String& label, juce::Rectangle<float> box, juce::Colour colour);
    static juce::Font eventLabelFont();
    const juce::RectangleList<int>& roundedPlotClip (juce::Rectangle<float> plot, float radius);
    void paintEmptyForm (juce::Graphics&, juce::Rectangle<float> graph, juce::Rectangle<float> plot);
    void paintStatusBlock (juce::Graphics&, juce::Rectangle<float> plot);
    juce::StringArray statusLines() const;
    uint64_t statusInputsKey() const;
    void paintAxis (juce::Graphics&, juce::Rectangle<float> plot);
    void paintLegend (juce::Graphics&, juce::Rectangle<float> plot);
    void paintNotice (juce::Graphics&, juce::Rectangle<float> plot);
    void paintCachedCard (juce::Rectangle<float> graph, juce::Rectangle<float> plot, float scale);
    void paintCachedStatusBlock (juce::Graphics&, juce::Rectangle<float> plot, float scale);
    void paintCachedDecorations (juce::Graphics&, juce::Rectangle<float> graph, juce::Rectangle<float> plot, float scale);
    juce::String localText (LocalisedTextTable& table) const;
    float parameterValue (const char* id, float fallback) const;

    juce::AudioProcessorValueTreeState& parameters;
    std::function<void()> onResetRequested;
    double sampleRate = 48000.0;
    MiniSliderLnF miniSliderLookAndFeel;
    AdaptTimelineModel model;

    std::unique_ptr<ControlStripPanel> controlStrip;
    std::unique_ptr<ToggleIconButtonComponent> inputLevelingToggle;
    std::unique_ptr<ParameterBinding> inputLevelingAttachment;
    std::unique_ptr<SummaryReadout> summaryReadout;
    std::unique_ptr<ToggleIconButtonComponent> resetButton, advancedButton, expandButton;
    std::unique_ptr<TimelineEvidenceComponent> evidenceView;
    std::unique_ptr<ToggleIconButtonComponent> evidenceButton;
    std::array<SliderTriple, rowCount> rows;
    std::unique_ptr<AdvancedDropdownRow> baselineRow;
    std::unique_ptr<ToggleIconButtonComponent> peakGateToggle;
    std::unique_ptr<ParameterBinding> peakGateAttachment;
    std::unique_ptr<AdvancedDropdownRow> shadowModeRow;

    double windowSeconds = 4.98;
    bool paused = false;
    double scrollOffsetSeconds = 0.0;

    // Set by the parameter listener on any thread; the poll syncs the drop-downs.
    std::atomic<bool> dropdownSyncPending { false };
    std::unique_ptr<MessageThreadPoll> parameterPoll;
    bool listensToBaseline = false, listensToShadowMode = false;

    // What the controls last showed, so a record that changes none of it costs no layout.
    uint32_t shownStateBits = 0;
    // What the summary readout last showed: the drive in tenths and the analysing line.
    double shownSummaryTenths = 0.0;
    bool shownSummaryAnalysing = false;
    uint32_t checkedDriveBits = 0;

    // Drawing scratch, reused across paints.
    std::vector<float> scratch[13];
    std::vector<int> scratchPhase;
    std::vector<TimelineEvent> eventCopy;
    // The card under the plot, the moving plot, the border, axis, legend and notice over it,
    // and the status block: each an offscreen layer, the static ones redrawn only when what
    // they show changes (size, theme, language, maximum drive, advanced rows).
    TimelinePaintLayer cardLayer, plotLayer, frameLayer, decorationLayer;
    std::vector<TimelinePaintLayer> statusLineLayers;
    uint32_t layerGeneration = 0;
    // The plot scrolls in the frame layer: the run its newest column showed when last drawn.
    int64_t plotLastRun = 0;
    juce::RectangleList<float> traceSpans, eventDashes;
    std::array<juce::Image, 64> dotSprites;
    uint64_t dotSpriteKey = 0;
    std::vector<EventLabelSprite> eventLabels;
    /** An event's dashed line drawn once per colour and corner margin, placed at each event. */
    struct DashColumn
    {
        uint64_t key = 0;
        juce::Image image;
        int top = 0;
    };
    const DashColumn& dashColumn (uint64_t key, juce::Colour colour, const juce::RectangleList<int>& dashes, int x);
    std::vector<DashColumn> dashColumns;
    juce::RectangleList<int> roundedClip, eventDashPixels;
    std::vector<int> roundedInsets; // per row from the plot's top (and bottom), the corner's inset
    uint64_t roundedClipKey = 0;
    // The status texts, made again only when what they show changes.
    juce::StringArray statusText;
    uint64_t statusTextKey = 0;
    bool statusTextValid = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformAdaptTimelineOverlay)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformAdaptTimelineOverlay)
};
