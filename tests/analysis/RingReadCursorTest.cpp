#include "analysis/RingReadCursor.h"
#include "analysis/StereoPairFifo.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
void pushCounting (StereoPairFifo& fifo, int count, int& next)
{
    for (int i = 0; i < count; ++i, ++next)
        fifo.push ((float) next, 0.0f);
}

float firstReady (StereoPairFifo& fifo, int reader)
{
    StereoPair p {};
    EXPECT_TRUE (fifo.read (reader, &p, 1));
    return p.left;
}
} // namespace

TEST (RingReadCursor, RestartDropsTheBacklogAndKeepsWhatFollows)
{
    auto fifo = std::make_unique<StereoPairFifo> (2);
    int next = 0;
    pushCounting (*fifo, 3000, next);

    RingReadCursor cursor;
    cursor.restart (*fifo, 1);
    EXPECT_EQ (fifo->getNumReady (1), 0);
    EXPECT_EQ (fifo->getNumReady (0), 3000) << "another reader keeps its backlog";

    pushCounting (*fifo, 5000, next);
    EXPECT_EQ (cursor.prepare (*fifo, 1, 2048), 5000);
    EXPECT_EQ (firstReady (*fifo, 1), 3000.0f);
    EXPECT_EQ (cursor.getLapCount(), 0);
}

// Guards against a lapped reader reading wrapped data: a ready count that wrapped looks small
// (or zero after exactly one ring) although everything it would read was overwritten.
TEST (RingReadCursor, ALappedReaderJumpsToTheNewestRecords)
{
    struct Case
    {
        int written; // after the last read
        int keep;
        int expectReady;
    };
    const Case cases[] = {
        { 8191, 2048, 8191 }, // the most a reader can fall behind without a lap
        { 8192, 2048, 2048 }, // exactly one ring: distance 0, everything lost
        { 9000, 2048, 2048 }, // wrapped distance 808
        { 40000, 100, 100 }, // many laps
        { 8192, 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto fifo = std::make_unique<StereoPairFifo> (1);
        int next = 0;
        RingReadCursor cursor;
        cursor.restart (*fifo, 0);
        pushCounting (*fifo, 10, next);
        ASSERT_EQ (cursor.prepare (*fifo, 0, 2048), 10);
        StereoPair pairs[10];
        ASSERT_TRUE (fifo->read (0, pairs, 10));
        cursor.noteRead (*fifo, 0);

        pushCounting (*fifo, c.written, next);
        const auto ready = cursor.prepare (*fifo, 0, c.keep);
        EXPECT_EQ (ready, c.expectReady) << c.written;
        EXPECT_EQ (cursor.getLapCount(), c.written > 8191 ? 1 : 0) << c.written;
        if (ready > 0)
            EXPECT_EQ (firstReady (*fifo, 0), (float) (next - ready)) << c.written;
    }
}

TEST (RingReadCursor, ACursorThatNeverReadStartsFromTheNewest)
{
    auto fifo = std::make_unique<StereoPairFifo> (1);
    int next = 0;
    pushCounting (*fifo, 5000, next);

    RingReadCursor cursor;
    EXPECT_EQ (cursor.prepare (*fifo, 0, 1024), 1024);
    EXPECT_EQ (firstReady (*fifo, 0), 3976.0f);

    // forget() does the same for a cursor that read before.
    cursor.noteRead (*fifo, 0);
    pushCounting (*fifo, 10, next);
    cursor.forget();
    EXPECT_EQ (cursor.prepare (*fifo, 0, 4), 4);
}

// Guards against a view restarted before the rings had storage reading the ring's initial
// records as audio once the storage arrives.
TEST (RingReadCursor, ARestartBeforeTheRingHasStorageStartsWhenItGetsIt)
{
    auto fifo = std::make_unique<StereoPairFifo> (1, RingStorage::onFirstUse);
    RingReadCursor cursor;
    cursor.restart (*fifo, 0);
    EXPECT_EQ (cursor.prepare (*fifo, 0, 4096), 0);

    fifo->allocate();
    int next = 0;
    pushCounting (*fifo, 5, next);
    EXPECT_EQ (cursor.prepare (*fifo, 0, 4096), 5);
    EXPECT_EQ (firstReady (*fifo, 0), 0.0f);
    EXPECT_EQ (cursor.getLapCount(), 0);
}
