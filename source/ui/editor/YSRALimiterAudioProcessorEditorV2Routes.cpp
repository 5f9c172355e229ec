/*
 * Switches the editor between its main views and opens or closes the panels around them. The
 * methods change a flag, bring the navigation card into line and call resized(), whose layout pass
 * has the last word on what is visible. Route changes go through setActiveMainRoute(), which also
 * updates the host parameters, the automatic hiding of the meters and the stored route. Tooltip
 * changes from another thread wait as a flag until the timer takes them.
 */
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "ui/foundation/EventDrivenTooltip.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/limiter/ReservePanel.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/navigation/HelpPanel.h"
#include "ui/waveform/WaveformContainer.h"

namespace
{
using Route = YSRALimiterAudioProcessorEditorV2::MainRoute;
using Card = NavigationPanel::Card;

// Indexed by the numeric value of MainRoute, so the order must follow the enum. The names are also
// written to the state: after a renaming, parseRouteName() no longer finds the route saved under
// the old name.
constexpr const char* routeNames[] = { "input", "hearing_correction", "limiter", "crossfeed", "corrective_eq", "macro", "graphs",
    "essentials" };
} // namespace

juce::String YSRALimiterAudioProcessorEditorV2::routeName (MainRoute route)
{
    const auto index = (int) route;
    // A value outside the table gives "graphs" instead of reading past the array.
    return juce::isPositiveAndBelow (index, (int) std::size (routeNames)) ? routeNames[index] : "graphs";
}

bool YSRALimiterAudioProcessorEditorV2::parseRouteName (const juce::String& name, MainRoute& route)
{
    // Without a match route keeps its old value, so the caller has to check the result.
    for (int i = 0; i < (int) std::size (routeNames); ++i)
    {
        if (name == routeNames[i])
        {
            route = (MainRoute) i;
            return true;
        }
    }
    return false;
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::writeNavParameter (const char* id, bool on)
{
    // The host hears of a change only: restoring the route on opening repeats values.
    if (auto* parameter = apvts.getParameter (id); parameter != nullptr && (parameter->getValue() >= 0.5f) != on)
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

bool YSRALimiterAudioProcessorEditorV2::readNavParameter (const char* id, bool fallback) const
{
    if (auto* raw = apvts.getRawParameterValue (id))
        return raw->load() > 0.5f;
    return fallback;
}

void YSRALimiterAudioProcessorEditorV2::setCard (Card card, bool on)
{
    if (navigationPanel != nullptr)
        navigationPanel->setCardState (card, on);
}

void YSRALimiterAudioProcessorEditorV2::showMeterPanelsForCurrentMode()
{
    if (meterContainer != nullptr)
        meterContainer->setVisible (metersVisible && ! meterRowMode);
    if (meterRow != nullptr)
        meterRow->setVisible (metersVisible && meterRowMode);
}

//==============================================================================
// Each card is set before its parameter is written: the card's attachment then finds it in
// that state already and reports no click, so no operation runs a second time.
void YSRALimiterAudioProcessorEditorV2::setActiveMainRoute (MainRoute route)
{
    // Once the call is posted, the lambda repeats it later, and nothing may be changed here.
    if (postedToMessageThread ([route] (auto& e)
            { e.setActiveMainRoute (route); }))
        return;

    // Set first, because updateMeterAutoHide() and persistLastMainRoute() read it. This method
    // lays out only if the meters change, so its callers follow it with resized().
    activeRoute = route;

    if (route != Route::graphs)
    {
        graphPanelVisible = false;
        if (graphPanel != nullptr)
            graphPanel->setVisible (false);
    }
    setCard (Card::graphs, route == Route::graphs);
    setCard (Card::limiter, route == Route::limiter);

    // nav5_button is cleared here but not set; showInputRoute() turns it on before it selects the
    // input route.
    if (route != Route::input)
    {
        setCard (Card::adaptiveDrive, false);
        writeNavParameter ("nav5_button", false);
    }

    writeNavParameter ("nav1_button", route == Route::graphs);
    writeNavParameter ("nav2_button", route == Route::limiter);
    updateMeterAutoHide();
    persistLastMainRoute();
}

void YSRALimiterAudioProcessorEditorV2::setGraphPanelVisible (bool shouldBeVisible)
{
    if (postedToMessageThread ([shouldBeVisible] (auto& e)
            { e.setGraphPanelVisible (shouldBeVisible); }))
        return;

    // Must precede the route change: setActiveMainRoute() hides the meters only if this flag and
    // the graphs route are both set.
    graphPanelVisible = shouldBeVisible;
    if (graphPanel != nullptr)
        graphPanel->setVisible (shouldBeVisible);

    if (shouldBeVisible)
        setActiveMainRoute (Route::graphs);
    else if (activeRoute == Route::graphs)
        setActiveMainRoute (Route::input);

    updateMeterAutoHide();
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setLimiterColumnOpen (bool shouldBeOpen)
{
    // Set before the route changes, as leaving the graphs can bring back the meters and so run a
    // layout that already reads this flag.
    limiterColumnOpen = shouldBeOpen;
    setCard (Card::limiter, shouldBeOpen);

    if (shouldBeOpen)
        setActiveMainRoute (Route::limiter);
    else if (activeRoute == Route::limiter)
        setActiveMainRoute (Route::input);

    if (limiterSlotPanel != nullptr)
        limiterSlotPanel->setVisible (shouldBeOpen);
    setCard (Card::limiter, shouldBeOpen);
    resized();
}

// On another route this only records the choice; layoutColumns() shows the panel once the limiter
// view is active and high enough.
void YSRALimiterAudioProcessorEditorV2::setDrivePanelOpen (bool shouldBeOpen)
{
    drivePanelOpen = shouldBeOpen;
    setCard (Card::drive, shouldBeOpen);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setTestColumnOpen (bool shouldBeOpen)
{
    // The layout pass can hide reservePanel again after the call below, when the limiter view is
    // not active or too narrow.
    testColumnOpen = shouldBeOpen;
    if (reservePanel != nullptr)
        reservePanel->setVisible (shouldBeOpen);
    setCard (Card::test, shouldBeOpen);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setHelpPanelOpen (bool shouldBeOpen)
{
    helpPanelOpen = shouldBeOpen;
    if (helpPanel != nullptr)
        helpPanel->setVisible (shouldBeOpen);
    setCard (Card::help, shouldBeOpen);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setMeterPanelVisible (bool shouldBeVisible)
{
    // The two helpers that follow read this flag, so it changes before they run.
    metersVisible = shouldBeVisible;
    showMeterPanelsForCurrentMode();
    syncMeterActivity();
    setCard (Card::meters, shouldBeVisible);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setRightColumnOpen (bool shouldBeOpen)
{
    if (postedToMessageThread ([shouldBeOpen] (auto& e)
            { e.setRightColumnOpen (shouldBeOpen); }))
        return;

    rightColumnOpen = shouldBeOpen;
    setCard (Card::split, shouldBeOpen);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setGraphInspectorPanelVisible (bool shouldBeVisible)
{
    if (postedToMessageThread ([shouldBeVisible] (auto& e)
            { e.setGraphInspectorPanelVisible (shouldBeVisible); }))
        return;

    inspectorPanelVisible = shouldBeVisible;
    if (graphInspectorPanel != nullptr)
        graphInspectorPanel->setVisible (shouldBeVisible);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::showInputRoute()
{
    resetMainViewVisibility();
    if (waveformContainer != nullptr)
    {
        waveformContainer->setVisible (true);
        waveformContainer->switchWaveformOn();
    }
    setCard (Card::adaptiveDrive, true);
    writeNavParameter ("nav5_button", true);
    // The card and nav5_button are on by now, and the input route leaves them so. The resized()
    // after it is needed, since the pass in resetMainViewVisibility() ran before the route
    // changed.
    setActiveMainRoute (Route::input);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setInputRouteOpen (bool shouldBeOpen)
{
    if (shouldBeOpen)
    {
        showInputRoute();
        return;
    }

    // Closing leaves activeRoute as it is: the transport is reset, and the card and nav5_button go
    // off.
    if (waveformContainer != nullptr)
    {
        waveformContainer->setVisible (true);
        waveformContainer->resetTransport();
    }
    showMeterPanelsForCurrentMode();
    syncMeterActivity();
    setCard (Card::adaptiveDrive, false);
    writeNavParameter ("nav5_button", false);
    resized();
}

void YSRALimiterAudioProcessorEditorV2::resetMainViewVisibility()
{
    // Comes first because it can change metersVisible, on which the meter calls below depend.
    updateMeterAutoHide();
    if (limiterSlotPanel != nullptr)
        limiterSlotPanel->setVisible (limiterColumnOpen);
    if (waveformContainer != nullptr)
        waveformContainer->setVisible (true);
    showMeterPanelsForCurrentMode();
    syncMeterActivity();
    resized();
}

// The full graph view hides the meters; leaving it brings back the state they had on entering.
void YSRALimiterAudioProcessorEditorV2::updateMeterAutoHide()
{
    const auto fullGraphView = activeRoute == Route::graphs && graphPanelVisible;

    if (fullGraphView && ! metersAutoHidden)
    {
        // Saved even if the meters are hidden already, so that leaving keeps them hidden.
        // metersAutoHidden limits this to once per visit: shown meters save true and are then
        // hidden, and a second call cannot overwrite that with false.
        metersVisibleBeforeAutoHide = metersVisible;
        metersAutoHidden = true;
        if (metersVisible)
        {
            metersVisible = false;
            showMeterPanelsForCurrentMode();
            syncMeterActivity();
            setCard (Card::meters, false);
            resized();
        }
    }
    else if (! fullGraphView && metersAutoHidden)
    {
        metersAutoHidden = false;
        if (metersVisibleBeforeAutoHide != metersVisible)
            setMeterPanelVisible (metersVisibleBeforeAutoHide);
    }
}

void YSRALimiterAudioProcessorEditorV2::toggleMeterLayout()
{
    // Covers meters hidden by the full graph view too, so the mode they return in is the one they
    // had.
    if (! metersVisible)
        return;

    meterRowMode = ! meterRowMode;
    showMeterPanelsForCurrentMode();
    syncMeterActivity();
    resized();
}

void YSRALimiterAudioProcessorEditorV2::setOptimizationNavState (bool on)
{
    if (auto* parameter = apvts.getParameter ("nav4_button"))
        if ((parameter->getValue() > 0.5f) != on)
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void YSRALimiterAudioProcessorEditorV2::persistLastMainRoute()
{
    // Routes set before applyRestoredRoute() has finished must not replace the saved name.
    if (routePersistenceEnabled)
        apvts.state.setProperty ("ui_editor_last_main_route", routeName (activeRoute), nullptr);
}

void YSRALimiterAudioProcessorEditorV2::applyRestoredRoute()
{
    if (restoredRouteValid)
    {
        // These three routes can be reopened. For another known name the editor keeps the route it
        // has, and saving starts all the same.
        switch (restoredRoute)
        {
            case Route::input:
                showInputRoute();
                break;
            case Route::limiter:
                setLimiterColumnOpen (true);
                break;
            case Route::graphs:
                setGraphPanelVisible (true);
                break;
            default:
                break;
        }
    }

    routePersistenceEnabled = true;
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::parameterChanged (const juce::String& parameterId, float newValue)
{
    if (parameterId != "tooltip_enabled")
        return;

    // Host automation on the audio thread: a posted message would allocate and lock there.
    if (juce::Thread::getCurrentThreadId() != messageThreadId)
    {
        // Only the fact of a change is kept, so several changes before a tick end in one update
        // with the latest value.
        tooltipChangePending.store (true);
        return;
    }

    applyTooltipEnabled (newValue > 0.5f);
}

void YSRALimiterAudioProcessorEditorV2::takePendingTooltipChange()
{
    // The flag is cleared before the parameter is read, so a change arriving in between sets it
    // again and is taken on the next tick instead of being lost.
    if (! tooltipChangePending.exchange (false))
        return;

    if (auto* parameter = apvts.getParameter ("tooltip_enabled"))
        applyTooltipEnabled (parameter->getValue() > 0.5f);
}

void YSRALimiterAudioProcessorEditorV2::applyTooltipEnabled (bool enabled)
{
    if (eventTooltip == nullptr)
        return;

    if (enabled)
    {
        eventTooltip->attachTo (this);
    }
    else
    {
        // Hidden before detaching, so that a tip on screen does not stay behind.
        eventTooltip->hide();
        eventTooltip->detachFrom (this);
    }
}
