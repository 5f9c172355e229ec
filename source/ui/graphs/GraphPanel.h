#pragma once

#include "core/MessageThreadPoll.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/graphs/GraphDropIndicator.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/graphs/GraphSelectorBar.h"
#include "ui/graphs/GraphTile.h"
#include "ui/graphs/layout/GraphLayout.h"
#include "ui/graphs/layout/TileSolver.h"
#include "ui/theme/ThemeRefreshable.h"

#include <atomic>
#include <memory>
#include <vector>

/** The tiled graph panel: the graphs main view ("nav1_button", the full layout) and the
    inspector's inner panel ("graph_inspector_active", the split layout). A selector bar of
    graph buttons over tiles the solver places from the panel's own GraphLayout; the user adds,
    removes, locks and moves graphs and drags the split bars, and every edit is stored for the
    panel's mode. Message thread, except parameterChanged. */
class GraphPanel : public RoundedPanelBase,
                   public Theme::ThemeRefreshable,
                   public LocaleListener,
                   public juce::AudioProcessorValueTreeState::Listener,
                   public juce::ChangeListener,
                   public RoundedDropDownContainer::Listener,
                   private juce::Timer
{
public:
    GraphPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor,
        juce::String activeParameterId, GraphLayout::PanelMode mode);
    ~GraphPanel() override;

    const juce::String& getActiveParameterId() const noexcept { return activeParameterId; }
    GraphLayout::PanelMode getPanelMode() const noexcept { return mode; }

    // Structure
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    juce::Button* graphButtonFor (GraphKind kind) const;
    std::vector<juce::Button*> graphButtons() const;
    juce::Rectangle<int> getTileArea() const;
    /** Where the tiles are laid out: the tile area less the macro picker's strip when it shows. */
    juce::Rectangle<int> getTileSolveArea() const;
    static constexpr int pickerStripHeight = 42;
    /** The box the empty-panel hint is drawn in. */
    juce::Rectangle<int> getHintArea() const;
    GraphSelectorBar& getSelectorBar() noexcept { return selectorBar; }
    GraphDropIndicator& getDropIndicator() noexcept { return dropIndicator; }
    void syncGraphButtons();

    // Hosting
    bool hostGraphTile (GraphKind kind);
    GraphTile* findTile (GraphKind kind) const;
    const std::vector<std::unique_ptr<GraphTile>>& getTiles() const noexcept { return tiles; }
    /** One timer tick: every tile's feed drained once. */
    void tickTiles();
    /** The inspector's (split) panel reads its own reader slots, so both panels get every pair. */
    GraphReaderRole getReaderRole() const noexcept
    {
        return mode == GraphLayout::PanelMode::split ? GraphReaderRole::inspectorTile : GraphReaderRole::columnTile;
    }

    // Editing; each stores the layout.
    void toggleGraph (GraphKind kind);
    void addGraph (GraphKind kind);
    void removeGraph (GraphKind kind);
    void setGraphLocked (GraphKind kind, bool shouldBeLocked);
    const GraphLayout& getLayout() const noexcept { return layout; }
    const TileLayoutResult& getSolved() const noexcept { return solved; }
    const std::vector<std::unique_ptr<ColumnResizeDividerComponent>>& getDividers() const noexcept { return dividers; }
    void reloadLayout();

    // Macro picker: "Auto" or a pinned macro layout; only a mode with two macros has one.
    RoundedDropDownContainer* getMacroPicker() const noexcept { return macroPicker.get(); }
    static juce::String macroDisplayName (MacroLayoutId macro);
    void dropDownSelectionChanged (RoundedDropDownContainer*, int selectedIndex) override;

    // Dragging
    struct DropTarget
    {
        bool valid = false;
        GraphRegion region = GraphRegion::hero;
        std::vector<GraphKind> order;
        int index = 0;
        juce::Rectangle<int> bounds;
    };
    void beginTileDrag (GraphKind kind);
    void moveTileDrag (GraphKind kind, juce::Point<int> position);
    void endTileDrag (GraphKind kind, juce::Point<int> position);
    DropTarget findDropTarget (GraphKind kind, juce::Point<int> position) const;
    bool canDropAt (GraphKind kind, const DropTarget& target) const;
    std::vector<GraphKind> kindsInRegion (GraphRegion region) const;
    void beginDividerDrag (int index);
    void dragDivider (int offset);
    void endDividerDrag();

    void refreshTheme() override;
    void localeChanged() override;
    void resized() override;
    void paintContent (juce::Graphics&) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr int timerIntervalMs = 16;

private:
    struct DividerDrag
    {
        LayoutSplit split;
        int startBefore = 0, startAfter = 0;
        bool active = false;
    };

    void setupButtons();
    void setupMacroPicker();
    void refreshMacroPickerItems();
    void syncMacroPickerSelection();
    void placeMacroPicker (juce::Rectangle<int> area);
    void restoreLayout();
    void storeLayout();
    void layoutTiles (juce::Rectangle<int> area);
    juce::Rectangle<int> pickerFreeArea (juce::Rectangle<int> area) const;
    void updateDividers();
    ColumnResizeDividerComponent& getOrCreateDivider (int index);
    void deleteTiles (GraphKind kind, bool all);
    void hostLayoutGraphs();
    void setWeight (GraphKind kind, int extent);
    void takeParameterChanges();
    void updateTimer();
    void timerCallback() override;

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    const juce::String activeParameterId;
    const GraphLayout::PanelMode mode;

    std::vector<std::unique_ptr<HorizontalButton>> graphKindButtons; // vectorscope .. metering
    HorizontalButtonWToggle loudnessButton { "LoudnessGraph" };
    GraphSelectorBar selectorBar;
    GraphDropIndicator dropIndicator;
    bool dragging = false;
    GraphKind draggingKind = GraphKind::mobile;
    DropTarget dropTarget;
    std::vector<std::unique_ptr<GraphTile>> tiles;
    GraphLayout layout;
    TileLayoutResult solved;
    std::vector<std::unique_ptr<ColumnResizeDividerComponent>> dividers;
    DividerDrag dividerDrag;
    bool active = true;
    std::unique_ptr<RoundedDropDownContainer> macroPicker;
    MacroLayoutId lastAutoMacro = MacroLayoutId::heroColumnBands;
    bool autoMacroKnown = false;

    // parameterChanged may run on the audio thread: it only stores these, the poll takes them.
    static constexpr int noChange = -1;
    std::atomic<int> pendingActive { noChange }, pendingLoudness { noChange };
    std::unique_ptr<MessageThreadPoll> parameterPoll;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphPanel)
};
