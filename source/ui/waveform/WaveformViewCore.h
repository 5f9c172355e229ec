#pragma once

#include "ui/waveform/WaveformColumnHistory.h"
#include "ui/waveform/WaveformPeakMarkers.h"
#include "ui/waveform/WaveformRingIntake.h"
#include "ui/waveform/WaveformTransport.h"

#include <memory>

class WaveformTransportToolbar;
class WaveformPeakTableComponent;
class WaveformAdaptTimelineOverlay;

/** What both waveform views run alike, without their components: the column history, the
    intake of the two rings, the transport, the peak markers, and the forwarding of columns,
    states and the transport view to the view's toolbar, peak table and timeline overlay.
    Message thread.
*/
class WaveformViewCore : private WaveformRingIntake::Sink
{
public:
    /** `resetWindowOnClear`: a reset also puts the window back to 4.98 s (the editor panel). */
    WaveformViewCore (WaveformColumnHistory::Levels levels, bool resetWindowOnClear);
    ~WaveformViewCore() override;

    /** Sets the rings and readers (either ring may be null); the backlog is skipped. */
    void setSources (WaveformFifo* waveform, int waveformReader, DspStateFifo* state, int stateReader, WaveformRingIntake::Clock clock = {});
    /** The parts the view forwards to; any may be null. The overlay's own skips come here. */
    void attach (WaveformTransportToolbar* toolbar, WaveformPeakTableComponent* peakTable, WaveformAdaptTimelineOverlay* overlay);

    /** A rate of 0 or less counts as 48000. */
    void setSampleRate (double rate) noexcept;
    double getColumnsPerSecond() const noexcept { return columnsPerSecond; }
    void setFloorDb (float floorDb) noexcept { floor = floorDb; }
    float getFloorDb() const noexcept { return floor; }

    /** Both readers jump to the write indexes and the half-built column is dropped. */
    void skipBacklog();
    /** Reads what is ready within the per-tick limits; returns the samples taken. */
    int drain (WaveformRingIntake::Limits limits = {});

    /** One paused tick: no intake; the offset stays within the history; markers follow. */
    void tickPaused();
    /** One live tick: intake, the view at the newest column, markers follow. */
    void tickLive (WaveformRingIntake::Limits limits = {});
    /** The paused or the live tick, as the transport stands. */
    void tick();

    void setPaused (bool paused);
    void step (bool towardLive);
    void zoom (bool in);
    /** Hands the transport view to the toolbar, the peak table and the overlay. */
    void pushTransportView();
    /** Empties the history, markers, peak table and timeline; live again. */
    void clearHistory();
    void updatePeakMarkers();

    /** Columns the view's right edge lies before the newest one. */
    int64_t getOffsetColumns() const noexcept;

    const WaveformColumnHistory& getHistory() const noexcept { return history; }
    WaveformColumnHistory& getHistory() noexcept { return history; }
    const WaveformTransport& getTransport() const noexcept { return transport; }
    const WaveformPeakMarkers& getMarkers() const noexcept { return markers; }
    const WaveformRingIntake* getIntake() const noexcept { return intake.get(); }

private:
    void takeState (bool valid, const DspStateRecord& record) override;
    void takeSample (const WaveformRecord& record) override;
    void startFreshColumn() override;
    bool takesBatches() const noexcept override { return true; }
    int takeRecords (const DspStateRecord* states, const WaveformRecord* samples, int count) override;

    WaveformColumnHistory history;
    WaveformTransport transport;
    WaveformPeakMarkers markers;
    std::unique_ptr<WaveformRingIntake> intake;
    const bool resetWindowOnClear;
    double columnsPerSecond = 48000.0 / 1024.0;
    float floor = -16.0f;
    WaveformTransportToolbar* toolbar = nullptr;
    WaveformPeakTableComponent* peakTable = nullptr;
    WaveformAdaptTimelineOverlay* overlay = nullptr;
    bool inStateBatch = false, skippedInBatch = false;
};
