/*
 * Pits one writer thread against concurrent readers of the display rings for a fixed wall-clock
 * time. Each writer pushes records whose fields follow from one number, so a reader can tell a
 * torn or misplaced one without knowing what was sent. The writer clears an atomic flag when its
 * time is up, which ends the reading loops, and the totals are judged after the threads are
 * joined.
 */
#include "analysis/DisplayRings.h"
#include "analysis/PolarSampleRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr auto stressDuration = std::chrono::milliseconds (600);

// Every field derives from the sample index, so a record mixed from two writes shows.
WaveformRecord recordFor (uint64_t index)
{
    // Sixteen bits keep base + 5 at 65540 or less, far below 2^24, so every field is an exact
    // float and consistent() can compare with ==. Index 65537 gives base 1.
    const auto base = (float) (index & 0xffff);
    return { base, base + 1, base + 2, base + 3, base + 4, base + 5, index };
}

bool consistent (const WaveformRecord& r)
{
    const auto base = (float) (r.sampleIndex & 0xffff);
    return r.inputLeft == base && r.inputRight == base + 1 && r.outputLeft == base + 2 && r.outputRight == base + 3
           && r.gainLeft == base + 4 && r.gainRight == base + 5;
}

struct ReaderTally
{
    int64_t records = 0;
    int64_t inconsistent = 0;
    int64_t outOfOrder = 0;
    int64_t failedReads = 0;
};
} // namespace

TEST (DisplayRingStress, ThreadedReadersNeverSeeATornRecord)
{
    // The ring template every display ring is built on, small so the writer laps readers often.
    using SmallRing = DisplayRing<WaveformRecord, 4096, 3>;
    auto fifo = std::make_unique<SmallRing>();
    std::atomic<bool> writing { true };

    std::thread writer ([&]
        {
        // Index 0 starts with a burst of 5000; seven bursts of 512 then lead from 5000 to 8584,
        // where 8584 / 512 = 16 brings the next large one.
        uint64_t index = 0;
        const auto end = std::chrono::steady_clock::now() + stressDuration;
        while (std::chrono::steady_clock::now() < end)
        {
            // Bursts larger than the ring now and then, so readers get overtaken mid-read.
            const int burst = (index / 512) % 16 == 0 ? 5000 : 512;
            for (int i = 0; i < burst; ++i, ++index)
                fifo->push (recordFor (index));
            std::this_thread::yield();
        }
        writing = false; });

    std::vector<ReaderTally> tallies (3);
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader)
    {
        readers.emplace_back ([&, reader]
            {
            auto& t = tallies[(size_t) reader];
            // A step back counts only below half the ring, 2048 records: from 5000 to 4000 does,
            // from 5000 to 900 does not.
            uint64_t last = 0;
            bool first = true;
            WaveformRecord r;
            while (writing.load())
            {
                const int ready = fifo->getNumReady (reader);
                for (int i = 0; i < ready; ++i)
                {
                    if (fifo->readNext (reader, r, false) != SmallRing::ReadResult::ok)
                    {
                        ++t.failedReads;
                        break;
                    }
                    ++t.records;
                    t.inconsistent += consistent (r) ? 0 : 1;
                    // Once overtaken a reader may jump ahead, never back to data it already saw
                    // (unless it is a whole lap behind, which the writer's bursts can cause).
                    if (! first && r.sampleIndex <= last && last - r.sampleIndex < (uint64_t) SmallRing::capacity / 2)
                        ++t.outOfOrder;
                    last = r.sampleIndex;
                    first = false;
                }
            } });
    }

    // The writer goes first: the readers loop until it clears the flag.
    writer.join();
    for (auto& t : readers)
        t.join();

    for (size_t i = 0; i < tallies.size(); ++i)
    {
        EXPECT_GT (tallies[i].records, 0) << "reader " << i;
        EXPECT_EQ (tallies[i].inconsistent, 0) << "reader " << i;
        EXPECT_EQ (tallies[i].outOfOrder, 0) << "reader " << i;
    }
}

TEST (DisplayRingStress, ThreadedMultiPairReadsAreAllOrNothing)
{
    auto fifo = std::make_unique<StereoPairFifo>();
    std::atomic<bool> writing { true };

    std::thread writer ([&]
        {
        const auto end = std::chrono::steady_clock::now() + stressDuration;
        float v = 0.0f;
        while (std::chrono::steady_clock::now() < end)
        {
            // v runs over whole numbers up to 1000000 and back to 0, all exact in a float, so
            // right is exactly -left unless two writes mixed.
            for (int i = 0; i < 256; ++i, v = v < 1.0e6f ? v + 1.0f : 0.0f)
                fifo->push (v, -v);
            std::this_thread::yield();
        }
        writing = false; });

    int64_t pairs = 0, mismatched = 0;
    std::vector<StereoPair> buffer (StereoPairFifo::capacity);
    while (writing.load())
    {
        const auto ready = fifo->getNumReady (4);
        // Only this loop reads slot 4, so a change of its index across read() comes from that
        // call: ready pairs further on success, none on failure. With 8192 slots, index 8000 plus
        // 500 ready wraps to 308.
        const auto before = fifo->getReadIndex (4);
        if (ready > 0 && fifo->read (4, buffer.data(), ready))
        {
            EXPECT_EQ (fifo->getReadIndex (4), (before + ready) % StereoPairFifo::capacity);
            for (int i = 0; i < ready; ++i)
                mismatched += buffer[(size_t) i].right == -buffer[(size_t) i].left ? 0 : 1;
            pairs += ready;
        }
        else if (ready > 0)
        {
            EXPECT_EQ (fifo->getReadIndex (4), before) << "a failed read consumes nothing";
        }
    }

    writer.join();
    EXPECT_GT (pairs, 0);
    EXPECT_EQ (mismatched, 0);
}

TEST (PolarSampleRingStress, ThreadedReaderGetsEveryAcceptedPairInOrder)
{
    auto ring = std::make_unique<PolarSampleRing>();
    // Attached before the writer starts, as push() refuses a pair only on behalf of an attached
    // reader; otherwise pairs could be overwritten unread and the totals would differ.
    ring->attachReader (0);
    std::atomic<bool> writing { true };
    std::atomic<int64_t> accepted { 0 };

    std::thread writer ([&]
        {
        uint64_t counter = 0;
        const auto end = std::chrono::steady_clock::now() + stressDuration;
        while (std::chrono::steady_clock::now() < end)
        {
            // The counter also advances when push() refuses, so the reader may see gaps and can
            // ask for rising counters but not consecutive ones.
            for (int i = 0; i < 1024; ++i, ++counter)
                if (ring->push ((float) (counter & 0xffff), -(float) (counter & 0xffff), counter))
                    ++accepted;
            std::this_thread::yield();
        }
        writing = false; });

    int64_t read = 0, badPairs = 0, notIncreasing = 0;
    uint64_t last = 0;
    PolarSample s;
    auto drain = [&]
    {
        while (ring->read (0, s))
        {
            badPairs += s.left == (float) (s.counter & 0xffff) && s.right == -s.left ? 0 : 1;
            // The read > 0 test spares the first pair, whose counter may equal the initial 0 in
            // last.
            notIncreasing += read > 0 && s.counter <= last ? 1 : 0;
            last = s.counter;
            ++read;
        }
    };

    while (writing.load())
        drain();
    writer.join();
    // The writer may have pushed after the last pass above; with it joined, this pass empties the
    // ring and the totals can match.
    drain();

    EXPECT_GT (read, 0);
    EXPECT_EQ (read, accepted.load()) << "nothing accepted is lost, nothing is read twice";
    EXPECT_EQ (badPairs, 0);
    EXPECT_EQ (notIncreasing, 0);
}
