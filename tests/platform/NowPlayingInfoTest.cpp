/*
 * Runs the now-playing reader on a fake source and checks what it hands over, when, and on which
 * thread. The reader owns its source, so a test keeps hold of the Shared block behind it to change
 * the answers and count the polls. Hand-overs arrive only while the test pumps the message loop.
 * The last test needs no reader: it checks the conversion of timeline ticks to seconds alone.
 */
#include "platform/NowPlayingInfo.h"
#include "platform/NowPlayingSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
/** A desktop whose session the test controls. */
struct FakeSource final : NowPlayingSource
{
    struct Shared
    {
        std::atomic<int> connectDelayMs { 0 };
        std::atomic<bool> connects { true };
        std::atomic<int> polls { 0 };
        // Guards session and throwOnRead, which a test changes while the reader may be polling;
        // the atomics above need no lock.
        std::mutex m;
        std::optional<NowPlayingInfo::Metadata> session;
        bool throwOnRead = false;
    };

    explicit FakeSource (std::shared_ptr<Shared> s)
        : shared (std::move (s)) {}

    bool connect() override
    {
        juce::Thread::sleep (shared->connectDelayMs.load());
        return shared->connects.load();
    }

    std::optional<NowPlayingInfo::Metadata> readCurrentSession() override
    {
        // Counted before anything can throw, so failed polls count too.
        ++shared->polls;
        std::lock_guard<std::mutex> l (shared->m);
        if (shared->throwOnRead)
            throw std::runtime_error ("platform error");
        return shared->session;
    }

    std::shared_ptr<Shared> shared;
};

NowPlayingInfo::Metadata track (const char* title, const char* artist)
{
    NowPlayingInfo::Metadata m;
    m.title = title;
    m.artist = artist;
    m.isPlaying = true;
    return m;
}

void pump (int ms)
{
    // Must be called on the message thread. It blocks for the whole time given, delivering what
    // has been posted meanwhile.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (NowPlayingInfo, LinuxReaderIsUnavailableAndReportsNothing)
{
    NowPlayingInfo reader;
    int handed = 0;
    reader.onMetadataChanged = [&] (const NowPlayingInfo::Metadata&)
    { ++handed; };
    pump (1300);

    EXPECT_FALSE (reader.isAvailable());
    EXPECT_EQ (handed, 0);
    const auto m = reader.getMetadata();
    EXPECT_TRUE (m.title.isEmpty() && m.artist.isEmpty() && m.album.isEmpty());
    EXPECT_FALSE (m.thumbnail.isValid());
    EXPECT_EQ (m.durationSeconds, 0.0);
    EXPECT_FALSE (m.isPlaying);
}

TEST (NowPlayingInfo, SnapshotsAreHandedOverOnTheMessageThreadEverySecond)
{
    auto shared = std::make_shared<FakeSource::Shared>();
    NowPlayingInfo reader (std::make_unique<FakeSource> (shared));
    std::vector<juce::String> titles;
    bool onMessageThread = true;
    reader.onMetadataChanged = [&] (const NowPlayingInfo::Metadata& m)
    {
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        titles.push_back (m.title + " / " + m.artist);
    };

    // No session yet: nothing handed over, the default stays.
    pump (1200);
    EXPECT_TRUE (reader.isAvailable());
    EXPECT_TRUE (titles.empty());
    // Shows that nothing was handed over because the session was empty, not because the reader had
    // yet to poll.
    EXPECT_GE (shared->polls.load(), 1);

    {
        std::lock_guard<std::mutex> l (shared->m);
        shared->session = track ("Song", "Band");
    }
    // Long enough for two polls a second apart wherever the first one falls: at worst just before
    // 1000 and 2000 ms, which leaves 300 ms for the hand-over.
    pump (2300);
    ASSERT_GE (titles.size(), 2u) << "the same track is handed over on every poll";
    EXPECT_EQ (titles.front(), "Song / Band");
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (reader.getMetadata().title, "Song");

    // A poll that fails keeps the last snapshot and hands nothing new over.
    {
        std::lock_guard<std::mutex> l (shared->m);
        shared->throwOnRead = true;
    }
    const auto before = titles.size();
    pump (1100);
    EXPECT_LE (titles.size(), before + 1); // at most a hand-over already on its way
    EXPECT_EQ (reader.getMetadata().artist, "Band");
}

TEST (NowPlayingInfo, DestructionDuringStartUpWaitsAndNothingArrivesAfterwards)
{
    auto shared = std::make_shared<FakeSource::Shared>();
    shared->connectDelayMs = 300;
    // Set without the lock, as no reader exists yet.
    shared->session = track ("Late", "Artist");
    int handed = 0;
    {
        NowPlayingInfo reader (std::make_unique<FakeSource> (shared));
        reader.onMetadataChanged = [&] (const NowPlayingInfo::Metadata&)
        { ++handed; };
    }
    // Runs the loop after the reader is gone, so a hand-over still queued would be delivered now
    // and counted.
    pump (1500);
    EXPECT_EQ (handed, 0);
    // The block above ends while connect is still in its 300 ms delay; once that returns, the
    // reader must stop without a first poll.
    EXPECT_EQ (shared->polls.load(), 0);
}

TEST (NowPlayingInfo, TimelinePositionIsKeptWithinTheTrack)
{
    struct Case
    {
        const char* name;
        juce::int64 start, end, position;
        double duration, expectedPosition;
    };
    constexpr juce::int64 second = 10000000; // 100 ns ticks
    // Both results count from the start: "inside" lasts 65 - 5 = 60 s and stands at 35 - 5 = 30.
    // "before the start" gives 2 - 10 = -8, raised to 0. With no length there is no upper limit,
    // so 7 stays 7. In the last case 19999 ticks are 1.9999 ms, cut to 1 ms, hence 5.001.
    const Case cases[] = {
        { "inside", 5 * second, 65 * second, 35 * second, 60.0, 30.0 },
        { "beyond the end", 0, 60 * second, 90 * second, 60.0, 60.0 },
        { "before the start", 10 * second, 70 * second, 2 * second, 60.0, 0.0 },
        { "unknown length", 0, 0, 7 * second, 0.0, 7.0 },
        { "sub-millisecond ticks truncate", 0, 10 * second + 9999, 5 * second + 19999, 10.0, 5.001 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No case expects -1, so a result that is never written fails the check.
        double duration = -1.0, position = -1.0;
        NowPlayingInfo::timelineToSeconds (c.start, c.end, c.position, duration, position);
        EXPECT_NEAR (duration, c.duration, 1e-9);
        EXPECT_NEAR (position, c.expectedPosition, 1e-9);
    }
}
