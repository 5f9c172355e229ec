/*
 * Moves records from the ring intake into the column history and the overlay, and mirrors one
 * transport state to the overlay, the peak table and the toolbar. A live tick drains first, then
 * refreshes the limit, the widgets and the markers; a paused tick skips the drain. Sources and
 * widgets are optional: nothing is drained before setSources(), and widgets not attached are
 * passed over.
 */
#include "ui/waveform/WaveformViewCore.h"

#include "ui/waveform/WaveformAdaptTimelineOverlay.h"
#include "ui/waveform/WaveformPeakTableComponent.h"
#include "ui/waveform/WaveformTransportToolbar.h"

#include <cmath>

WaveformViewCore::WaveformViewCore (WaveformColumnHistory::Levels levels, bool resetWindow)
    : history (levels)
    , resetWindowOnClear (resetWindow)
{
}

WaveformViewCore::~WaveformViewCore()
{
    // The callback captures this core, so it is removed here; an attached overlay must therefore
    // still exist at this point.
    if (overlay != nullptr)
        overlay->onSkipPendingRecords = nullptr;
}

void WaveformViewCore::setSources (WaveformFifo* waveform, int waveformReader, DspStateFifo* state, int stateReader, WaveformRingIntake::Clock clock)
{
    intake = std::make_unique<WaveformRingIntake> (waveform, waveformReader, state, stateReader, std::move (clock));
    history.resetAccumulator();
}

void WaveformViewCore::attach (WaveformTransportToolbar* t, WaveformPeakTableComponent* p, WaveformAdaptTimelineOverlay* o)
{
    toolbar = t;
    peakTable = p;
    // A replaced overlay would otherwise go on skipping this core's backlog.
    if (overlay != nullptr && overlay != o)
        overlay->onSkipPendingRecords = nullptr;
    overlay = o;
    if (overlay != nullptr)
        overlay->onSkipPendingRecords = [this] { skipBacklog(); };
}

void WaveformViewCore::setSampleRate (double rate) noexcept
{
    // A column spans 1024 samples: 48000 Hz gives 46.875 columns per second. A rate that is zero,
    // negative or NaN falls back to that value.
    columnsPerSecond = (rate > 0.0 ? rate : 48000.0) / 1024.0;
}

void WaveformViewCore::skipBacklog()
{
    if (intake != nullptr)
        intake->skipBacklog();
    // Asked while a batch's states are pushed: the column is dropped once the samples before
    // the asking record are in (takeRecords).
    if (inStateBatch)
        skippedInBatch = true;
    else
        history.resetAccumulator();
}

int WaveformViewCore::drain (WaveformRingIntake::Limits limits)
{
    return intake != nullptr ? intake->drain (*this, limits) : 0;
}

void WaveformViewCore::takeState (bool valid, const DspStateRecord& record)
{
    if (overlay != nullptr)
        overlay->pushDspState (valid, record);
}

void WaveformViewCore::takeSample (const WaveformRecord& record)
{
    history.addSample (record, floor, [this] (const WaveformColumn& c)
        {
            if (peakTable != nullptr)
                peakTable->pushColumn (c.outputDb);
        });
}

int WaveformViewCore::takeRecords (const DspStateRecord* states, const WaveformRecord* samples, int count)
{
    // Without an overlay the whole batch is taken.
    auto took = count;
    skippedInBatch = false;
    if (overlay != nullptr)
    {
        inStateBatch = true;
        // The overlay may call skipBacklog() from in here; the flag defers the column reset,
        // because the samples of this batch are not in the history yet.
        took = overlay->pushDspStates (states, count);
        inStateBatch = false;
    }
    // A skip comes from the last record taken (the batch stops there): one record at a time,
    // that record's own sample starts the fresh column.
    for (int i = 0; i < took; ++i)
    {
        // If 5 of 8 records are taken and the fifth asked for the skip, samples 0 to 3 still go to
        // the old column and sample 4 opens the new one.
        if (skippedInBatch && i == took - 1)
            history.resetAccumulator();
        takeSample (samples[i]);
    }
    skippedInBatch = false;
    return took;
}

void WaveformViewCore::startFreshColumn()
{
    history.resetAccumulator();
}

int64_t WaveformViewCore::getOffsetColumns() const noexcept
{
    // One step at the default window is 0.2988 s, which at 46.875 columns per second is 14.006 and
    // rounds to 14 columns.
    return (int64_t) std::nearbyint (transport.getEffectiveOffsetSeconds() * columnsPerSecond);
}

void WaveformViewCore::tickPaused()
{
    transport.refreshPaused (history.getCount(), columnsPerSecond);
    pushTransportView();
    updatePeakMarkers();
}

void WaveformViewCore::tickLive (WaveformRingIntake::Limits limits)
{
    // Drained first, so that the limit and the markers below already count the new columns.
    drain (limits);
    transport.refreshLive (history.getCount(), columnsPerSecond);
    pushTransportView();
    updatePeakMarkers();
}

void WaveformViewCore::tick()
{
    if (transport.isPaused())
        tickPaused();
    else
        tickLive();
}

void WaveformViewCore::setPaused (bool paused)
{
    transport.setPaused (paused);
    pushTransportView();
}

void WaveformViewCore::step (bool towardLive)
{
    // The stored limit dates from the last tick and is 0 after a reset, which would make the step
    // do nothing.
    transport.refreshLimit (history.getCount(), columnsPerSecond);
    if (transport.step (towardLive))
        pushTransportView();
}

void WaveformViewCore::zoom (bool in)
{
    transport.zoom (in);
    pushTransportView();
}

void WaveformViewCore::pushTransportView()
{
    const auto w = transport.getWindowSeconds();
    const auto paused = transport.isPaused();
    const auto offset = transport.getEffectiveOffsetSeconds();

    if (overlay != nullptr)
        overlay->setTransportView (w, paused, offset);
    if (peakTable != nullptr)
        peakTable->setTransportView (w, paused, offset, columnsPerSecond);
    if (toolbar != nullptr)
    {
        // This runs on every tick, so the toolbar is touched only on a change; setPaused() would
        // otherwise set its icon again each time.
        if (toolbar->isPaused() != paused)
            toolbar->setPaused (paused);
        if (toolbar->isForwardEnabled() != transport.canStepForward())
            toolbar->setForwardEnabled (transport.canStepForward());
    }
}

void WaveformViewCore::clearHistory()
{
    // The history's lock comes first, then the peak table's and the overlay's.
    history.clear (floor);
    markers.clear();
    // Clearing also resumes a paused view, and the limit stays 0 until the next refresh.
    transport.reset (resetWindowOnClear);
    if (overlay != nullptr)
        overlay->resetTimeline();
    if (peakTable != nullptr)
        peakTable->resetPeaks();
    // Pushed last, so the widgets receive the state after the reset.
    pushTransportView();
}

void WaveformViewCore::updatePeakMarkers()
{
    markers.update (history, transport.getWindowSeconds(), getOffsetColumns(), columnsPerSecond);
}
