/*
 * Keeps a set of graph tiles in step with a GraphLayout, which is the record that gets edited,
 * solved and stored. An edit changes the layout and the tiles, then resized() solves the layout
 * into solved and places tiles and split bars from it, and storeLayout() writes the layout out. A
 * 16 ms timer feeds the hosted graphs while the panel is both active and showing. Parameter
 * changes arrive through two atomics that a poll takes on the message thread. A layout change
 * announced by the processor rebuilds the tiles without storing anything.
 */
#include "ui/graphs/GraphPanel.h"

#include "ui/graphs/GraphHosting.h"
#include "ui/graphs/layout/GraphTileSpec.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/theme/ThemeColours.h"

namespace
{
const char* const loudnessParameterId = "loudnessMeterEnabled";
constexpr int kindCount = 8;

void setLoudnessMeterEnabled (juce::AudioProcessorValueTreeState& state, bool enabled)
{
    if (auto* p = state.getParameter (loudnessParameterId))
    {
        // Both values are in the normalised 0 to 1 range. The host is told only of a real change,
        // so a toggle that already agrees with the parameter causes no second notification.
        const float wanted = enabled ? 1.0f : 0.0f;
        if (std::abs (p->getValue() - wanted) > 0.01f)
            p->setValueNotifyingHost (wanted);
    }
}

// Runs f on the panel while it exists and sits in a parent; posted messages and child
// callbacks outlive neither.
template <typename Function>
void withLivePanel (const juce::Component::SafePointer<GraphPanel>& panel, Function&& f)
{
    if (auto* p = panel.getComponent(); p != nullptr && p->getParentComponent() != nullptr)
        f (*p);
}
} // namespace

GraphPanel::GraphPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc, juce::String activeId,
    GraphLayout::PanelMode panelMode)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
    , activeParameterId (std::move (activeId))
    , mode (panelMode)
{
    setName ("GraphPanel");
    setCardCached (true);
    setBorderThickness (1.4f);
    layout.mode = mode;

    LocaleManager::getInstance().addListener (this);
    setupButtons();
    setupMacroPicker();

    dropIndicator.setValid (true);
    addChildComponent (dropIndicator);

    parameters.addParameterListener (loudnessParameterId, this);
    if (auto* loudness = parameters.getRawParameterValue (loudnessParameterId))
        loudnessButton.setToggleOn (loudness->load() > 0.5f, juce::dontSendNotification);

    localeChanged();
    refreshTheme();

    // With an empty id there is no parameter to follow, and active keeps its default of true.
    if (activeParameterId.isNotEmpty())
    {
        parameters.addParameterListener (activeParameterId, this);
        if (auto* value = parameters.getRawParameterValue (activeParameterId))
            active = value->load() > 0.5f;
    }
    // The tiles are fed only while the panel is active and on screen.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool)
        { updateTimer(); });
    parameterPoll = std::make_unique<MessageThreadPoll> ([this]
        { takeParameterChanges(); },
        30);

    // Comes after active has been read, because hostGraphTile() hands that flag to each graph it
    // makes.
    restoreLayout();
    syncMacroPickerSelection();
    processor.graphLayoutBroadcaster.addChangeListener (this);
}

GraphPanel::~GraphPanel()
{
    // The watcher goes before the timer is stopped: its callback is updateTimer(), which could
    // start the timer again.
    showingWatcher.reset();
    stopTimer();
    parameterPoll.reset();
    processor.graphLayoutBroadcaster.removeChangeListener (this);
    LocaleManager::getInstance().removeListener (this);
    parameters.removeParameterListener (loudnessParameterId, this);
    if (activeParameterId.isNotEmpty())
        parameters.removeParameterListener (activeParameterId, this);

    // The SafePointers in these callbacks still find the panel while this destructor runs, so the
    // callbacks are cleared by hand before the children go.
    for (auto& d : dividers)
        d->onDragStart = nullptr, d->onDrag = nullptr, d->onDragEnd = nullptr;
    for (auto& b : graphKindButtons)
        b->onClick = nullptr;
    loudnessButton.onClick = nullptr;
    loudnessButton.onToggleChanged = nullptr;
    selectorBar.onCollapsedChanged = nullptr;
    if (macroPicker != nullptr)
        macroPicker->removeListener (this);
    tiles.clear();
    // The bar was given raw pointers to buttons that this panel owns, so it is emptied before they
    // are destroyed.
    selectorBar.setButtons ({});
}

// Clicks do not flip the buttons themselves. toggleGraph() edits the panel and syncGraphButtons()
// then sets the look from the hosted tiles, so a graph that was refused leaves its button unlit.
void GraphPanel::setupButtons()
{
    const juce::Component::SafePointer<GraphPanel> self (this);
    // A button's place in the vector equals the value of its kind, and graphButtonFor() relies on
    // that.
    for (int i = 0; i < (int) GraphKind::loudness; ++i)
    {
        auto button = std::make_unique<HorizontalButton> ("GraphButton" + juce::String (i));
        button->setFontHeight (10.5f);
        button->setClickingTogglesState (false);
        const auto kind = (GraphKind) i;
        button->onClick = [self, kind]
        { withLivePanel (self, [kind] (GraphPanel& panel)
              { panel.toggleGraph (kind); }); };
        graphKindButtons.push_back (std::move (button));
    }
    loudnessButton.setFontHeight (10.5f);
    loudnessButton.setClickingTogglesState (false);
    loudnessButton.setToggleVisible (true);
    loudnessButton.onClick = [self]
    { withLivePanel (self, [] (GraphPanel& panel)
          { panel.toggleGraph (GraphKind::loudness); }); };
    // This button has two controls: a click adds or removes the loudness graph, while its switch
    // turns the meter's parameter on or off.
    loudnessButton.onToggleChanged = [self] (bool on)
    {
        withLivePanel (self, [on] (GraphPanel& panel)
            { setLoudnessMeterEnabled (panel.parameters, on); });
    };

    addAndMakeVisible (selectorBar);
    selectorBar.setButtons (graphButtons());
    // The bar's height decides where the tiles start, so a collapse lays everything out again.
    // Only the panel's existence is tested here, not its parent, so this also works before the
    // panel has been added to one.
    selectorBar.onCollapsedChanged = [self] (bool)
    {
        if (auto* panel = self.getComponent())
        {
            panel->resized();
            panel->repaint();
        }
    };
}

juce::Button* GraphPanel::graphButtonFor (GraphKind kind) const
{
    // Loudness is tested first because its button is a separate member and not in the vector.
    // Other kinds are looked up by value, and one outside the vector gives null.
    if (kind == GraphKind::loudness)
        return const_cast<HorizontalButtonWToggle*> (&loudnessButton);
    const int i = (int) kind;
    return i >= 0 && i < (int) graphKindButtons.size() ? graphKindButtons[(size_t) i].get() : nullptr;
}

std::vector<juce::Button*> GraphPanel::graphButtons() const
{
    std::vector<juce::Button*> all;
    for (int i = 0; i < kindCount; ++i)
        all.push_back (graphButtonFor ((GraphKind) i));
    return all;
}

// The constructor calls this too, before any tile is hosted, to give the buttons their first
// texts. It ends in resized() because new texts can change the height the bar asks for.
void GraphPanel::localeChanged()
{
    for (int i = 0; i < kindCount; ++i)
    {
        const auto title = graphKindTitle ((GraphKind) i);
        if (auto* b = dynamic_cast<HorizontalButton*> (graphButtonFor ((GraphKind) i)))
            b->setToggleTexts (title, title);
        if (auto* b = graphButtonFor ((GraphKind) i))
            b->setTooltip (graphWindowTooltip ((GraphKind) i));
    }
    const auto loud = graphKindTitle (GraphKind::loudness);
    loudnessButton.setToggleTexts (loud, loud);
    selectorBar.setButtonTexts (graphButtonFor (GraphKind::spectrogram), graphKindTitle (GraphKind::spectrogram), "SPECTRO");
    for (auto& tile : tiles)
        tile->refreshTexts (graphKindTitle (tile->getKind()));
    refreshMacroPickerItems();
    syncGraphButtons();
    resized();
    repaint();
}

void GraphPanel::refreshTheme()
{
    for (auto& b : graphKindButtons)
        b->refreshTheme();
    loudnessButton.refreshTheme();
    selectorBar.refreshTheme();
    if (macroPicker != nullptr)
        macroPicker->applyComboThemeColours();
    for (auto& tile : tiles)
        tile->refreshTheme();
    repaint();
}

// Derives each button's state from whether a tile exists, not from the layout. The updates are
// silent because a JUCE button that changes its toggle state with notification also reports a
// click, which would toggle the graph again.
void GraphPanel::syncGraphButtons()
{
    for (int i = 0; i < kindCount; ++i)
    {
        auto* b = graphButtonFor ((GraphKind) i);
        const bool hosted = findTile ((GraphKind) i) != nullptr;
        if (auto* plain = dynamic_cast<HorizontalButton*> (b))
            plain->setSelected (hosted, juce::dontSendNotification);
        else if (b != nullptr)
            b->setToggleState (hosted, juce::dontSendNotification);
    }
    selectorBar.resized();
}

// Takes an 8 pixel margin, the bar and a 12 pixel gap off the panel. At 400 by 300 with a bar of
// 40, the height goes 284, 244, 232 and the result is x 8, y 60, 384 by 232. Each part is capped
// at the height still left, so a very low panel gives 0 and not a negative height.
juce::Rectangle<int> GraphPanel::getTileArea() const
{
    int h = juce::jmax (0, getHeight() - 16);
    const int w = juce::jmax (0, getWidth() - 16);
    const int b = juce::jmin (h, selectorBar.getPreferredHeight (w));
    h -= b;
    const int g = juce::jmin (h, 12);
    h -= g;
    return { 8, 8 + b + g, w, h };
}

juce::Rectangle<int> GraphPanel::getTileSolveArea() const
{
    return pickerFreeArea (getTileArea());
}

// A 384 by 232 area becomes 384 by 190. An area at most 187 wide or 43 high comes back whole,
// since the 42 pixel strip would leave almost nothing of a low one.
juce::Rectangle<int> GraphPanel::pickerFreeArea (juce::Rectangle<int> area) const
{
    // The macro picker sits at the bottom left of the tile area; the tiles end 8 pixels above
    // it, so it never covers a tile's texts.
    if (macroPicker != nullptr && area.getWidth() > 187 && area.getHeight() > 43)
        return area.withTrimmedBottom (pickerStripHeight);
    return area;
}

// The tile area drawn in by 12 pixels on each side: a 400 by 300 panel with a bar of 40 gives x
// 20, y 72, 360 by 208. It reads the bar's present height, so the bar must have been laid out
// first.
juce::Rectangle<int> GraphPanel::getHintArea() const
{
    int h = juce::jmax (0, getHeight() - 16);
    const int b = juce::jmin (h, selectorBar.getHeight());
    h -= b;
    const int g = juce::jmin (h, 12);
    h -= g;
    return { 20, 20 + b + g, juce::jmax (0, getWidth() - 40), juce::jmax (0, h - 24) };
}

void GraphPanel::resized()
{
    const int w = juce::jmax (0, getWidth() - 16);
    // Uses the same width and height cap as getTileArea(), so the bar's lower edge and the top of
    // the tiles stay 12 pixels apart.
    selectorBar.setBounds (8, 8, w, juce::jmin (juce::jmax (0, getHeight() - 16), selectorBar.getPreferredHeight (w)));
    layoutTiles (getTileArea());
}

void GraphPanel::paintContent (juce::Graphics& g)
{
    if (! tiles.empty())
        return;
    g.setColour (Theme::Colours::textSecondary.get().withMultipliedAlpha (0.75f));
    g.setFont (juce::Font (14.0f));
    g.drawFittedText (LocaleManager::getInstance().getText ("graphpanel_empty_message"), getHintArea(), juce::Justification::centred, 2);
}

// Two changes between polls leave just the later one: on and then off is taken as off. That is
// enough, as the poll needs the final state and not the steps to it.
void GraphPanel::parameterChanged (const juce::String& parameterId, float newValue)
{
    const int on = newValue > 0.5f ? 1 : 0;
    if (parameterId == loudnessParameterId)
        pendingLoudness.store (on);
    else if (activeParameterId.isNotEmpty() && parameterId == activeParameterId)
        pendingActive.store (on);
}

void GraphPanel::takeParameterChanges()
{
    // The exchange reads and resets in one step, so a change stored by another thread at that
    // moment is either taken now or left for the next poll. The button is set silently, so it does
    // not write the parameter back.
    if (const int loud = pendingLoudness.exchange (noChange); loud != noChange && loudnessButton.isToggleOn() != (loud == 1))
    {
        loudnessButton.setToggleOn (loud == 1, juce::dontSendNotification);
        loudnessButton.repaint();
    }
    if (const int on = pendingActive.exchange (noChange); on != noChange)
        setActive (on == 1);
}

void GraphPanel::setActive (bool shouldBeActive)
{
    // Without this return, a repeated "on" would drop audio that the running graphs have yet to
    // read.
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    updateTimer();
    for (auto& tile : tiles)
        if (auto* graph = dynamic_cast<HostedGraph*> (tile->getContent()))
        {
            graph->setGraphActive (active);
            // What waited while the panel was off is old audio.
            if (active)
                restartHostedGraphFeed (*graph, processor.getDisplayRings(), getReaderRole());
        }
}

// Call it after a change of either condition. If the timer already runs it returns before the
// restart below, so extra calls lose no pairs.
void GraphPanel::updateTimer()
{
    const bool wanted = active && isShowing();
    if (! wanted)
    {
        stopTimer();
        return;
    }
    if (isTimerRunning())
        return;
    // What waited while the panel was off screen is old audio.
    for (auto& tile : tiles)
        if (auto* graph = dynamic_cast<HostedGraph*> (tile->getContent()))
            restartHostedGraphFeed (*graph, processor.getDisplayRings(), getReaderRole());
    startTimer (timerIntervalMs);
}

void GraphPanel::timerCallback()
{
    tickTiles();
}

void GraphPanel::tickTiles()
{
    // Read on each tick, so the graphs follow a change of sample rate without being made again.
    const double rate = processor.getPreparedSampleRate();
    for (auto& tile : tiles)
        if (auto* graph = dynamic_cast<HostedGraph*> (tile->getContent()))
        {
            graph->setGraphActive (true);
            feedHostedGraph (*graph, processor.getDisplayRings(), rate, getReaderRole());
        }
}

GraphTile* GraphPanel::findTile (GraphKind kind) const
{
    for (auto& tile : tiles)
        if (tile->getKind() == kind)
            return tile.get();
    return nullptr;
}

// Makes the tile but does not place it: the caller runs resized() afterwards. The layout entry
// should exist beforehand, since the lock state is read from it. Returns true if the kind is
// already hosted, and false if no graph can be made for it, as with mobile.
bool GraphPanel::hostGraphTile (GraphKind kind)
{
    if (findTile (kind) != nullptr)
        return true;
    auto graph = makeHostedGraph (kind, processor, parameters);
    if (graph == nullptr)
        return false;

    auto tile = std::make_unique<GraphTile> (kind, graphKindTitle (kind), std::move (graph));
    const juce::Component::SafePointer<GraphPanel> self (this);
    // Removing deletes the tile whose button is calling: it waits for the next message.
    tile->onRemove = [self, kind]
    {
        juce::MessageManager::callAsync ([self, kind]
            { withLivePanel (self, [kind] (GraphPanel& p)
                  { p.removeGraph (kind); }); });
    };
    tile->onLockChanged = [self, kind] (bool on)
    { withLivePanel (self, [kind, on] (GraphPanel& p)
          { p.setGraphLocked (kind, on); }); };
    tile->onDragStarted = [self, kind]
    { withLivePanel (self, [kind] (GraphPanel& p)
          { p.beginTileDrag (kind); }); };
    tile->onDragMoved = [self, kind] (int x, int y)
    { withLivePanel (self, [kind, x, y] (GraphPanel& p)
          { p.moveTileDrag (kind, { x, y }); }); };
    tile->onDropped = [self, kind] (int x, int y)
    { withLivePanel (self, [kind, x, y] (GraphPanel& p)
          { p.endTileDrag (kind, { x, y }); }); };
    tile->onOpenInWindow = [self, kind]
    { withLivePanel (self, [kind] (GraphPanel& p)
          { openGraphWindowFor (kind, p.processor); }); };

    for (const auto& entry : layout.graphs)
        if (entry.kind == kind)
        {
            tile->setLocked (entry.locked);
            break;
        }
    // The graph was moved into the tile above, so the local pointer is null by now and the graph
    // is reached through the tile.
    if (auto* hosted = dynamic_cast<HostedGraph*> (tile->getContent()))
    {
        hosted->setGraphActive (active);
        restartHostedGraphFeed (*hosted, processor.getDisplayRings(), getReaderRole());
    }
    addAndMakeVisible (*tile);
    tiles.push_back (std::move (tile));
    return true;
}

// Removes tiles only; the callers deal with the layout entries. With all set, kind is ignored.
void GraphPanel::deleteTiles (GraphKind kind, bool all)
{
    for (auto it = tiles.begin(); it != tiles.end();)
    {
        if (all || (*it)->getKind() == kind)
        {
            // The callbacks are cut first, so nothing the tile does while it is destroyed reaches
            // the panel.
            auto& t = **it;
            t.onRemove = nullptr, t.onLockChanged = nullptr, t.onDragStarted = nullptr;
            t.onDragMoved = nullptr, t.onDropped = nullptr, t.onOpenInWindow = nullptr;
            it = tiles.erase (it);
        }
        else
            ++it;
    }
}

void GraphPanel::hostLayoutGraphs()
{
    // The kinds are copied because layout.removeGraph() below changes the list that would
    // otherwise be walked. A kind that cannot be hosted loses its entry, so the solver keeps no
    // room for it.
    std::vector<GraphKind> kinds;
    for (const auto& entry : layout.graphs)
        kinds.push_back (entry.kind);
    for (auto kind : kinds)
        if (! hostGraphTile (kind))
            layout.removeGraph (kind);
}

void GraphPanel::layoutTiles (juce::Rectangle<int> area)
{
    // Cleared first, so with no tiles or no room the result stays empty, and all tiles and split
    // bars are hidden below.
    solved = {};
    const auto solveArea = pickerFreeArea (area);
    if (! tiles.empty() && solveArea.getWidth() > 0 && solveArea.getHeight() > 0)
        solved = chooseTileLayout (layout, solveArea, TileLayoutFlags::panelLayout);
    for (auto& tile : tiles)
    {
        const auto found = std::find_if (solved.placements.begin(), solved.placements.end(),
            [&tile] (const TilePlacement& p)
            { return p.kind == tile->getKind(); });
        if (found != solved.placements.end())
        {
            tile->setBounds (found->bounds);
            tile->setVisible (true);
        }
        else
        {
            // A tile that the solver left out is hidden but stays in tiles and in the layout, so
            // it returns when a later solve has room for it.
            tile->setBounds ({});
            tile->setVisible (false);
        }
    }
    updateDividers();
    // Gets the full area and not solveArea, because the picker belongs in the strip that was cut
    // off for it.
    placeMacroPicker (area);
}

void GraphPanel::updateDividers()
{
    for (size_t i = 0; i < solved.splits.size(); ++i)
    {
        const auto& split = solved.splits[i];
        auto& d = getOrCreateDivider ((int) i);
        d.orientation = split.sideBySide ? ColumnResizeDividerComponent::Orientation::Vertical
                                         : ColumnResizeDividerComponent::Orientation::Horizontal;
        d.updateMouseCursor();
        d.setBounds (split.bounds);
        // A split whose limits are equal cannot move, so its bar lets clicks through to what lies
        // under it.
        d.setInterceptsMouseClicks (split.minPx < split.maxPx, false);
        d.setVisible (true);
        // Tiles added since the last layout lie above older bars, so each bar is raised again;
        // false leaves the keyboard focus alone.
        d.toFront (false);
        d.repaint();
    }
    // Spare bars are hidden and kept for reuse, so bar i goes on standing for split i. With 3 bars
    // and 1 split, bars 1 and 2 are hidden.
    for (size_t i = solved.splits.size(); i < dividers.size(); ++i)
    {
        dividers[i]->setVisible (false);
        dividers[i]->setBounds ({});
    }
}

ColumnResizeDividerComponent& GraphPanel::getOrCreateDivider (int index)
{
    const juce::Component::SafePointer<GraphPanel> self (this);
    while ((int) dividers.size() <= index)
    {
        // The callback captures this number, which stays right because bars are only added at the
        // end and not erased while the panel lives.
        const int i = (int) dividers.size();
        auto d = std::make_unique<ColumnResizeDividerComponent>();
        d->setName ("GraphDivider" + juce::String (i));
        d->onDragStart = [self, i]
        { withLivePanel (self, [i] (GraphPanel& p)
              { p.beginDividerDrag (i); }); };
        d->onDrag = [self] (int offset)
        { withLivePanel (self, [offset] (GraphPanel& p)
              { p.dragDivider (offset); }); };
        d->onDragEnd = [self]
        { withLivePanel (self, [] (GraphPanel& p)
              { p.endDividerDrag(); }); };
        addAndMakeVisible (*d);
        dividers.push_back (std::move (d));
    }
    return *dividers[(size_t) index];
}

void GraphPanel::toggleGraph (GraphKind kind)
{
    // The test is for a tile, even a hidden one: clicking the button of a graph that has no room
    // at present removes it.
    if (findTile (kind) != nullptr)
        removeGraph (kind);
    else
        addGraph (kind);
}

// Works by trial: the entry goes into the layout, the solver runs on it, and a tile is made only
// if the new graph is not among the hidden ones. When there is no room, no area or no graph, the
// entry is taken out again and nothing is stored.
void GraphPanel::addGraph (GraphKind kind)
{
    if (findTile (kind) != nullptr)
    {
        syncGraphButtons();
        return;
    }
    const bool hadEntry = std::any_of (layout.graphs.begin(), layout.graphs.end(), [kind] (const GraphLayoutEntry& e)
        { return e.kind == kind; });
    if (! hadEntry)
        layout.graphs.push_back (GraphLayoutEntry { kind });

    const auto area = getTileSolveArea();
    const auto trial = chooseTileLayout (layout, area, TileLayoutFlags::testEdit);
    const bool hidden = std::find (trial.hiddenKinds.begin(), trial.hiddenKinds.end(), kind) != trial.hiddenKinds.end();
    // No detached window yet to take a graph that does not fit: it is refused.
    if (hidden || area.getWidth() <= 0 || area.getHeight() <= 0 || ! hostGraphTile (kind))
    {
        layout.removeGraph (kind);
        syncGraphButtons();
        return;
    }
    // The first graph folds the bar away, and removeGraph() opens it again when the last one goes.
    if (tiles.size() == 1)
        selectorBar.setCollapsed (true);
    syncGraphButtons();
    resized();
    // Must follow resized(), which has just refreshed solved. An empty tile area yields no
    // placements, so there are no positions to take.
    if (! getTileArea().isEmpty())
        layout.captureDividerPositions (solved);
    repaint();
    storeLayout();
}

// Deletes the tile before its entry and stores last, so the stored text no longer holds the graph.
// Since the tile is destroyed at once, a tile's own callback must not call this directly.
void GraphPanel::removeGraph (GraphKind kind)
{
    deleteTiles (kind, false);
    layout.removeGraph (kind);
    if (tiles.empty())
        selectorBar.setCollapsed (false);
    syncGraphButtons();
    resized();
    repaint();
    storeLayout();
}

void GraphPanel::setWeight (GraphKind kind, int extent)
{
    // Weights are set in pixels here; an extent of 0 counts as 1, so no weight becomes zero. A
    // kind without an entry is passed over.
    for (auto& entry : layout.graphs)
        if (entry.kind == kind)
            entry.weight = juce::jmax (0.01f, (float) juce::jmax (1, extent));
}

void GraphPanel::setGraphLocked (GraphKind kind, bool shouldBeLocked)
{
    // This iterator points into solved, which resized() replaces, so it must not be used after
    // that call.
    const auto placement = std::find_if (solved.placements.begin(), solved.placements.end(),
        [kind] (const TilePlacement& p)
        { return p.kind == kind; });
    GraphLayoutEntry* entry = nullptr;
    for (auto& e : layout.graphs)
        if (e.kind == kind)
            entry = &e;

    // Locking fixes the present height. With tiles of 100, 60 and 40 in one region, locking the
    // first gives it lockedPx 100 and the others weights 60 and 40, which keeps their ratio. A
    // tile with no placement has no height to fix, so a request to lock it ends in the branch
    // below and leaves it unlocked.
    if (shouldBeLocked && placement != solved.placements.end() && entry != nullptr)
    {
        // Every region stacks its tiles top to bottom: the extent is the height.
        for (const auto& other : solved.placements)
            if (other.kind != kind && other.region == placement->region)
                setWeight (other.kind, other.bounds.getHeight());
        layout.captureDividerPositions (solved);
        const int extent = juce::jmax (1, placement->bounds.getHeight());
        entry->userPlaced = true;
        entry->locked = true;
        entry->region = placement->region;
        entry->lockedPx = extent;
        entry->weight = (float) extent;
    }
    else if (entry != nullptr)
    {
        // Region and weight keep their values, so unlocking alone does not send the tile
        // elsewhere.
        entry->locked = false;
        entry->lockedPx = 0;
    }
    if (auto* tile = findTile (kind))
        tile->setLocked (entry != nullptr && entry->locked);
    resized();
    repaint();
    storeLayout();
}

// Writes one text to both the parameter state and the settings file, so the two hold the same
// layout for this mode. Call it after the edit is complete.
void GraphPanel::storeLayout()
{
    const auto text = graphLayoutToXml (layout);
    storeGraphLayoutInState (parameters, mode, text);
    storeGraphLayoutInSettingsFile (mode, text);
}

void GraphPanel::restoreLayout()
{
    GraphLayout read;
    // With nothing to load, the panel stays empty with the default layout, whose mode the
    // constructor has already set.
    if (! loadInitialGraphLayout (parameters, mode, read))
        return;
    layout = read;
    // The copy above also replaced the mode, so the panel's own is put back.
    layout.mode = mode;
    hostLayoutGraphs();
    if (! tiles.empty())
        selectorBar.setCollapsed (true);
    syncGraphButtons();
}

void GraphPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.graphLayoutBroadcaster)
        reloadLayout();
}

void GraphPanel::reloadLayout()
{
    deleteTiles (GraphKind::mobile, true);
    solved = {};
    // A drag in progress refers to the old tiles and splits, so its state is dropped with them.
    dividerDrag = {};
    dragging = false;
    dropIndicator.setVisible (false);

    // The same rules as a panel built now: a state without a readable layout of this mode
    // shows what a reopened editor would.
    GraphLayout fresh;
    if (! loadInitialGraphLayout (parameters, mode, fresh))
        fresh = {};
    fresh.mode = mode;
    layout = fresh;
    hostLayoutGraphs();
    // Works in both directions, as the panel may have had graphs before and have none now, or the
    // reverse.
    selectorBar.setCollapsed (! tiles.empty());
    syncMacroPickerSelection();
    syncGraphButtons();
    resized();
    repaint();
}
