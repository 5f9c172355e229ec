#include "engine/EngineResetRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (EngineResetRequest, RequestsBeforeOneBlockMergeIntoOne)
{
    EngineResetRequest r;
    EXPECT_FALSE (r.take().pending);

    r.raise (1);
    r.raise (2, false);
    r.raise (3); // a later level wins; a cleared keep flag stays cleared

    const auto t = r.take();
    EXPECT_TRUE (t.pending);
    EXPECT_EQ (t.level, 3);
    EXPECT_FALSE (t.keepSafetyState);
    EXPECT_FALSE (r.take().pending);

    // The keep flag returns to true for the next request.
    r.raise (2);
    const auto next = r.take();
    EXPECT_TRUE (next.pending);
    EXPECT_TRUE (next.keepSafetyState);
}

// A raise at least a level keeps a deeper one pending, replaces a shallower one, and after a
// take is not held back by the level the taken request left behind.
TEST (EngineResetRequest, RaisingAtLeastALevelNeverLowersAPendingOne)
{
    struct Case
    {
        int32_t pendingLevel; // 0: nothing pending
        int32_t expected;
    };
    for (const auto c : { Case { 3, 3 }, Case { 2, 2 }, Case { 1, 2 }, Case { 0, 2 } })
    {
        EngineResetRequest r;
        r.raise (3, false);
        r.take(); // leaves level 3 behind, not pending
        if (c.pendingLevel > 0)
            r.raise (c.pendingLevel, false);
        r.raiseAtLeast (2);
        const auto t = r.take();
        EXPECT_TRUE (t.pending);
        EXPECT_EQ (t.level, c.expected) << "pending " << c.pendingLevel;
        EXPECT_EQ (t.keepSafetyState, c.pendingLevel == 0) << "pending " << c.pendingLevel;
    }
}

TEST (EngineResetRequest, ThreadedRaisesAreNeverLostOrTakenTwice)
{
    // Another thread raises one request per round; the audio side must take each exactly
    // once, with its level, while the raiser is already running ahead to the next check.
    constexpr int rounds = 2000;
    EngineResetRequest r;
    std::atomic<int> takenRounds { 0 };
    std::atomic<bool> wrongLevel { false };

    std::thread raiser ([&]
        {
        for (int i = 0; i < rounds; ++i)
        {
            r.raise (1 + i % 3, i % 2 == 0);
            while (takenRounds.load() <= i)
                std::this_thread::yield();
        } });

    int extra = 0;
    while (takenRounds.load() < rounds)
    {
        const auto t = r.take();
        if (! t.pending)
            continue;
        const auto round = takenRounds.load();
        if (t.level != 1 + round % 3 || t.keepSafetyState != (round % 2 == 0))
            wrongLevel.store (true);
        takenRounds.fetch_add (1);
    }
    raiser.join();
    extra += r.take().pending ? 1 : 0;

    EXPECT_EQ (takenRounds.load(), rounds);
    EXPECT_EQ (extra, 0);
    EXPECT_FALSE (wrongLevel.load());
}
