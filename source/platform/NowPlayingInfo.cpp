/*
 * Polls a media source from a timer without blocking the message thread. One thread connects the
 * source and sets ready; from then on each tick may start a poll thread, which stores its snapshot
 * under the lock and posts a copy to the message thread. As ready is set only after connect
 * returns, connecting and reading never overlap.
 */
#include "platform/NowPlayingInfo.h"

#include "platform/NowPlayingSource.h"

NowPlayingInfo::NowPlayingInfo()
    : NowPlayingInfo (createNowPlayingSource())
{
}

NowPlayingInfo::NowPlayingInfo (std::unique_ptr<NowPlayingSource> sourceToUse)
    : source (std::move (sourceToUse))
{
    if (source != nullptr)
        startupThread = std::thread ([this]
            { initSessionManager(); });

    startTimer (pollIntervalMs);
    timerCallback();
}

NowPlayingInfo::~NowPlayingInfo()
{
    // The timer stops first so that no new poll can start while the threads are joined.
    stopTimer();
    alive->store (false);

    if (startupThread.joinable())
        startupThread.join();
    // The poll writes our metadata; it must end before the members go.
    if (pollThread.joinable())
        pollThread.join();
}

NowPlayingInfo::Metadata NowPlayingInfo::getMetadata() const
{
    const juce::ScopedLock sl (lock);
    return current;
}

void NowPlayingInfo::initSessionManager()
{
    try
    {
        // An exception leaving a std::thread function would end the program, hence the catch
        // around this call.
        if (source->connect())
            ready.store (true);
    }
    catch (...)
    {
        // Stays not ready: no polls for this reader's life.
    }
}

void NowPlayingInfo::timerCallback()
{
    if (! ready.load() || source == nullptr)
        return;

    // A poll still running after a second makes this tick do nothing, so slow reads don't pile up.
    if (pollRunning.exchange (true))
        return;

    // The previous poll has cleared its flag and is ending; joining it costs nothing.
    if (pollThread.joinable())
        pollThread.join();

    pollThread = std::thread ([this]
        { pollCurrentSession(); });
}

void NowPlayingInfo::pollCurrentSession()
{
    std::optional<Metadata> snapshot;
    try
    {
        snapshot = source->readCurrentSession();
    }
    catch (...)
    {
        snapshot.reset();
    }

    if (snapshot.has_value())
    {
        {
            const juce::ScopedLock sl (lock);
            current = *snapshot;
        }

        // The lambda owns a share of the flag, so it can test it even after this object is gone,
        // before touching any member.
        juce::MessageManager::callAsync ([this, token = alive, copy = *snapshot]
            {
                if (token->load() && onMetadataChanged)
                    onMetadataChanged (copy); });
    }

    pollRunning.store (false);
}

void NowPlayingInfo::timelineToSeconds (juce::int64 startTicks, juce::int64 endTicks, juce::int64 positionTicks,
    double& durationSeconds, double& positionSeconds) noexcept
{
    // Ticks of 100 ns to whole milliseconds (truncating), then seconds.
    const auto toSeconds = [] (juce::int64 ticks)
    { return (double) (ticks / 10000) / 1000.0; };

    const double start = toSeconds (startTicks);
    durationSeconds = toSeconds (endTicks) - start;
    positionSeconds = toSeconds (positionTicks) - start;

    // With start 1 s, end 61 s and position 70 s, the duration is 60 and the position 69, cut to
    // 60. Without a positive duration only the lower bound applies.
    if (durationSeconds > 0.0 && positionSeconds > durationSeconds)
        positionSeconds = durationSeconds;
    if (positionSeconds < 0.0)
        positionSeconds = 0.0;
}
