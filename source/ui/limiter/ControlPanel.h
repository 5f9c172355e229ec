#pragma once

#include "core/MessageThreadPoll.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/ButtonLabelContainer.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/InnerColumnComponent.h"
#include "ui/foundation/widgets/LabelComponent.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/limiter/MultiColumnDividerComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DynamicBackgroundContainer;

/** The wide, scrollable card with every limiter parameter: thirteen 100 px columns of knobs,
    toggles, buttons and drop-downs in six sections (global, limiter 1 with one column per type,
    the L1 multiband stage, limiter 2, soft safety, hard safety), three type drop-downs over
    them, dependent enabling of rows, drag and wheel scrolling, a width handle on the right edge
    and a short slide that reveals a section added on the right.

    Message thread only, except parameterChanged and localeChanged, which post themselves
    (parameterChanged off the message thread only raises a flag that the panel's poll takes).
*/
class ControlPanel : public RoundedPanelBase,
                     public Theme::ThemeRefreshable,
                     public juce::Button::Listener,
                     public juce::ScrollBar::Listener,
                     public juce::ComboBox::Listener,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::Timer,
                     public LocaleListener
{
public:
    /** Where the sections stand in content coordinates (-1: absent). */
    struct ColumnLayout
    {
        int globalX = -1, limiter1X = -1, multibandX = -1, limiter2X = -1, softSafetyX = -1, hardSafetyX = -1;
        int contentWidth = 0;
        int columnCount = 0;
    };

    /** The thirteen columns, in the order they are made. Type columns are indexed by limiter
        type: YSRA PASS1, SIMPLE, STANDARD, ENHANCED. */
    enum Column
    {
        limiter1Ysra,
        limiter1Simple,
        limiter1Standard,
        limiter1Enhanced,
        multibandColumn,
        limiter2Ysra,
        limiter2Simple,
        limiter2Standard,
        limiter2Enhanced,
        legacyColumn,
        mvp2Column,
        hardSafetyColumn,
        globalColumn,
        numColumns
    };

    /** One control bound to a parameter; bound is false when the tree lacks the parameter. */
    struct Binding
    {
        enum class Kind
        {
            slider,
            button,
            comboBox
        };

        Kind kind;
        juce::String parameterId;
        juce::Component* control = nullptr; // the slider, button or combo box
        bool bound = false;
    };

    /** The widths the right-edge handle chooses from; their index / 5 is the normalised value
        of "controlPanelWidthIncrement". */
    static constexpr std::array<int, 6> widthChoices { 230, 330, 430, 530, 630, 730 };

    ControlPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor,
        DynamicBackgroundContainer* background);
    ~ControlPanel() override;

    // Sections and layout
    ColumnLayout computeColumnLayout() const;
    /** Shows and hides the sections after the navigation parameters; with the flag set it does
        nothing while the panel has no parent. */
    void updateSectionVisibility (bool onlyWhenInParent);
    void showLimiter1TypeColumn (int type);
    void showLimiter2TypeColumn (int type);
    void showSoftSafetyColumn (int algorithm);
    void scheduleLimiter1TypeColumn (int type);
    void scheduleLimiter2TypeColumn (int type);
    void scheduleSoftSafetyColumn (int algorithm);
    void startColumnRevealAnimation();
    void stopColumnRevealAnimation();
    void panByDrag (const juce::MouseEvent& e);
    int getMvp2ColumnHeight() const;

    // Dependent enabling (each acts only while the panel has a parent)
    void setLimiter1LowPassRowsEnabled (bool on);
    void setLimiter2LowPassRowsEnabled (bool on);
    void setPeakWindowRowsEnabled (bool on);
    void setSoftSafetyRowsEnabled (bool on);
    void updateCrestBiasRows();
    void setHardSafetyRowsEnabled (bool on);
    void setMultibandRowsEnabled (bool on);
    void setPass2RowsEnabled (bool on);
    void repaintLimiter1Columns();
    void repaintLimiter2Columns();
    void repaintSoftSafetyColumns();

    // Component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // Listeners
    void refreshTheme() override;
    void buttonClicked (juce::Button*) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;
    void localeChanged() override;

    // What the panel shows, for its owner and its tests
    InnerColumnComponent& getColumn (Column column) const { return *columns[(size_t) column]; }
    LabelComponent& getTitle (Column column) const { return *titles[(size_t) column]; }
    LabelComponent& getTargetLabel() const { return *targetLabel; }
    RoundedDropDownContainer& getLimiter1TypeDropDown() const { return *limiter1TypeDropDown; }
    RoundedDropDownContainer& getLimiter2TypeDropDown() const { return *limiter2TypeDropDown; }
    RoundedDropDownContainer& getSoftSafetyTypeDropDown() const { return *softSafetyTypeDropDown; }
    RoundedDropDownContainer& getMethodDropDown() const { return *methodDropDown; }
    RoundedDropDownContainer& getReferenceDropDown() const { return *referenceDropDown; }
    ButtonLabelContainer& getPeakDetectRow() const { return *peakDetectRow; }
    ButtonLabelContainer& getDevMultiRow() const { return *devMultiRow; }
    ButtonLabelContainer& getDrivePanelRow() const { return *drivePanelRow; }
    ButtonLabelContainer& getTestPanelRow() const { return *testPanelRow; }
    /** The AUTO ENV MODE button of limiter 1 (slot 0) or limiter 2 (slot 1). */
    HorizontalButton& getAutoEnvModeButton (int limiter) const { return *autoEnvModeButtons[(size_t) (limiter == 0 ? 0 : 1)]; }
    juce::ScrollBar& getVerticalScrollBar() noexcept { return verticalScrollBar; }
    juce::ScrollBar& getHorizontalScrollBar() noexcept { return horizontalScrollBar; }
    double getHorizontalPanOffset() const noexcept { return panX; }
    double getVerticalPanOffset() const noexcept { return panY; }
    bool isRevealAnimationRunning() const noexcept { return revealRunning; }
    int getRevealPhase() const noexcept { return revealPhase; }
    bool isHoveringResizeEdge() const noexcept { return edgeHover; }
    const std::vector<Binding>& getBindings() const noexcept { return bindings; }

    /** Milliseconds for the reveal animation: the high-resolution clock, or a test's clock. */
    std::function<double()> clock = []
    { return juce::Time::getMillisecondCounterHiRes(); };

    static constexpr int resizeEdgeWidth = 8;

private:
    /** A row whose texts follow the language: its label (or title) key and its tooltip key. */
    struct RowText
    {
        enum class Kind
        {
            knob,
            toggle,
            title,
            buttonRow
        };

        juce::Component* row = nullptr;
        Kind kind = Kind::knob;
        const char* labelKey = nullptr;
        const char* tooltipKey = nullptr; // null: the row has no tooltip
    };

    class ResizeEdge;

    // Construction (ControlPanelRows.cpp)
    void createColumns();
    void createHeaderDropDowns();
    void createGlobalRows();
    void createLimiter1YsraRows();
    void createLimiter2YsraRows();
    void createTypeRows();
    void createMultibandRows();
    void createSoftSafetyRows();
    void createHardSafetyRows();
    void scheduleInitialEnabling();
    RotaryKnobContainer* addKnob (Column, const char* parameterId, const char* labelKey, double minimum, double maximum,
        double step, const char* suffix, int decimals, const char* tooltipKey);
    ToggleButtonContainer* addToggle (Column, const char* parameterId, const char* labelKey, const char* tooltipKey,
        bool panelListens = true);
    std::unique_ptr<ButtonLabelContainer> makeButtonRow (const char* parameterId, const char* labelKey, const char* buttonName,
        const char* offKey, const char* onKey, float fontHeight, const char* tooltipKey);
    HorizontalButton* addAutoEnvModeButton (Column, const char* parameterId);
    LabelComponent* addTitle (Column, const char* rowId, const char* textKey);
    void bindButton (const juce::String& parameterId, juce::Button& button);
    void bindDropDown (size_t slot, const juce::String& parameterId, RoundedDropDownContainer& dropDown);
    void selectFromParameter (RoundedDropDownContainer& dropDown, const juce::String& parameterId);

    // Layout (ControlPanelLayout.cpp)
    void applyLimiter1TypeColumn (int type);
    void applyLimiter2TypeColumn (int type);
    void applySoftSafetyColumn (int algorithm);
    void applySectionVisibility();
    void postResized();
    void scrollBy (juce::ScrollBar& bar, float delta);
    int getSoftSafetySubColumns() const;

    // Reactions (ControlPanelReactions.cpp)
    void applyParameterChange (const juce::String& parameterID, float newValue);
    void takePendingParameterChanges();
    void postCheck (Column column, const juce::String& rowId, juce::Button* clicked, std::function<void (ControlPanel&, bool)> action);
    void postButtonRowCheck (ButtonLabelContainer* row, juce::Button* clicked, std::function<void (ControlPanel&, bool)> action);
    void post (std::function<void (ControlPanel&)> call);
    void applyLimiter1LowPassRows (bool on);
    void applyLimiter2LowPassRows (bool on);
    void applyPeakWindowRows (bool on);
    void applySoftSafetyRows (bool on);
    void applyCrestBiasRows();
    void applyHardSafetyRows (bool on);
    void applyMultibandRows (bool on);
    void applyPass2Rows (bool on);
    void applyAllEnabling();
    bool isOn (const char* parameterId) const;
    bool isRawOn (const char* parameterId) const;
    bool hasParameter (const char* parameterId) const;

    // Texts (ControlPanelTexts.cpp)
    void refreshTexts();
    void refreshDropDownItems (RoundedDropDownContainer& dropDown, size_t slot, const juce::String& parameterId,
        const juce::StringArray& itemKeys, const char* tooltipKey, bool asyncChangeMessage);
    static juce::String text (const juce::String& key);

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    DynamicBackgroundContainer* background;

    // Kept before every child so that it outlives them.
    ZazEzaLookAndFeel lookAndFeel;

    juce::ScrollBar verticalScrollBar { true };
    juce::ScrollBar horizontalScrollBar { false };

    // Rows the panel keeps (the columns only show them); made before the columns so that the
    // columns, which point at them, go first.
    std::array<std::unique_ptr<LabelComponent>, numColumns> titles;
    std::unique_ptr<LabelComponent> targetLabel;
    std::unique_ptr<ButtonLabelContainer> peakDetectRow, devMultiRow, drivePanelRow, testPanelRow;
    std::array<std::unique_ptr<HorizontalButton>, 2> autoEnvModeButtons;
    std::unique_ptr<RoundedDropDownContainer> methodDropDown, referenceDropDown;
    std::unique_ptr<MultiColumnDividerComponent> divider;
    std::unique_ptr<juce::Component> mvp2Spacer;

    std::array<std::unique_ptr<InnerColumnComponent>, numColumns> columns;
    std::unique_ptr<RoundedDropDownContainer> limiter1TypeDropDown, limiter2TypeDropDown, softSafetyTypeDropDown;
    std::unique_ptr<juce::Component> resizeEdge; // a ResizeEdge

    std::vector<RowText> rowTexts;
    std::vector<Binding> bindings;

    // Attachments go before the controls they bind.
    std::vector<std::unique_ptr<ParameterBinding>> sliderAttachments;
    std::vector<std::unique_ptr<ParameterBinding>> buttonAttachments;
    // Header drop-downs, METHOD, reference: re-made by each language refresh.
    std::array<std::unique_ptr<ParameterBinding>, 5> comboAttachments;

    double panX = 0.0, panY = 0.0;
    bool dragging = false, resizing = false, edgeHover = false;
    juce::Point<int> lastMouse, dragStart;
    int widthAtResizeStart = 0;

    bool revealRunning = false;
    int revealPhase = 0;
    double phaseStartMs = 0.0, revealStart = 0.0, revealTarget = 0.0;

    bool constructed = false;

    // Observed parameters changed off the message thread, one bit each (the order the panel
    // registers them): raised without posting, locking or allocating, taken by the poll,
    // which applies the parameters' values as they are then.
    std::atomic<std::uint32_t> pendingParameterChanges { 0 };
    // Made on the message thread; asking the framework which thread this is takes a lock.
    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();
    std::unique_ptr<MessageThreadPoll> parameterChangePoll; // while the panel has a parent

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
