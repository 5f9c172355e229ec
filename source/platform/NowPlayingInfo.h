#pragma once

#include "platform/NowPlayingSource.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

/** Reads what the desktop is playing, once a second, and hands each snapshot to its owner on
    the message thread.

    The desktop's media session is reached through a NowPlayingSource. The source is connected
    on a start-up thread and read on a poll thread (at most one at a time); a source that
    cannot connect leaves the reader idle for its whole life, reporting nothing.

    Construct and destroy on the message thread. Destruction waits for the start-up thread and
    a running poll; no hand-over arrives afterwards.
*/
class NowPlayingInfo : public juce::Timer
{
public:
    /** What the desktop is playing. The default value means "nothing known". */
    using Metadata = NowPlayingMetadata;

    /** Reads this platform's media session (on Linux there is none: the reader stays idle). */
    NowPlayingInfo();
    /** Reads the given source. */
    explicit NowPlayingInfo (std::unique_ptr<NowPlayingSource> sourceToUse);
    ~NowPlayingInfo() override;

    /** Called on the message thread with every snapshot a poll finds; set once by the owner. */
    std::function<void (const Metadata&)> onMetadataChanged;

    /** A copy of the latest snapshot, the default value before the first one. Any thread. */
    Metadata getMetadata() const;

    /** Whether the source connected, so that polls run. Any thread. */
    bool isAvailable() const noexcept { return ready.load(); }

    /** Starts a poll when the source is ready and none is running. Message thread, 1000 ms. */
    void timerCallback() override;

    /** Duration and position in seconds from a media timeline in 100 ns ticks: position made
        relative to the start and kept within 0 .. duration (when the duration is positive). */
    static void timelineToSeconds (juce::int64 startTicks, juce::int64 endTicks, juce::int64 positionTicks,
        double& durationSeconds, double& positionSeconds) noexcept;

    static constexpr int pollIntervalMs = 1000;

private:
    void initSessionManager();
    void pollCurrentSession();

    std::unique_ptr<NowPlayingSource> source;

    juce::CriticalSection lock;
    Metadata current;

    std::atomic<bool> ready { false };
    std::atomic<bool> pollRunning { false };
    std::thread startupThread;
    std::thread pollThread;

    // Posted hand-overs check it on the message thread, where destruction clears it.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (NowPlayingInfo)
};
