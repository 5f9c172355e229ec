/*
 * Exercises the multi-reader display rings, in which a push fills a slot and moves one shared
 * write index while each reader drains the ring through a read index of its own. The tests go from
 * the fresh state through capacity arithmetic and refused reads to slots caught halfway through a
 * write. The slot's sequence word links them: it starts at two and stands at four after one
 * finished write, so it shows whether a slot was written. Each test builds its own rings on the
 * heap and runs on one thread, so a race is staged by leaving a slot open.
 */
#include "analysis/DisplayRings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Rings are large; build them on the heap as the processor's own allocation would be.
template <typename Ring>
void expectFreshRing (const Ring& ring, int expectedReaders)
{
    EXPECT_EQ (ring.getNumReaders(), expectedReaders);
    EXPECT_EQ (ring.getWriteIndex(), 0);

    for (int r = 0; r < ring.getNumReaders(); ++r)
    {
        EXPECT_EQ (ring.getNumReady (r), 0) << "reader " << r;
        EXPECT_EQ (ring.getReadIndex (r), 0) << "reader " << r;
    }

    // Mismatches are counted and checked once, so a bad ring gives one failure instead of one for
    // each slot.
    int oddOrWrong = 0;
    for (int slot = 0; slot < Ring::capacity; ++slot)
        oddOrWrong += ring.getSlotSequence (slot) != 2 ? 1 : 0;
    EXPECT_EQ (oddOrWrong, 0);
}

std::vector<StereoPair> readAll (StereoPairFifo& fifo, int reader)
{
    // The buffer is sized from the ready count, so the read asks for exactly the backlog. The
    // check is an EXPECT because gtest's ASSERT macros need a function that returns void.
    std::vector<StereoPair> out ((size_t) fifo.getNumReady (reader));
    EXPECT_TRUE (fifo.read (reader, out.data(), (int) out.size()));
    return out;
}

// Exposes a slot so a test can leave it mid-write, as a reader racing the writer would find it.
template <typename Base>
struct OpenSlotRing : Base
{
    using Base::getSlot;
};
} // namespace

TEST (DisplayRings, StartEmptyWithEverySequenceWordAtTwo)
{
    auto rings = std::make_unique<DisplayRings>();
    // Reader counts are pinned ring by ring, so giving a ring another reader means changing its
    // number here.
    expectFreshRing (rings->vectorscopeFifo, 3);
    expectFreshRing (rings->spectrumFifo, 7);
    expectFreshRing (rings->polarSampleFifo, 3);
    expectFreshRing (rings->polarLevelFifo, 3);
    expectFreshRing (rings->meterFifo, 8);
    expectFreshRing (rings->waveformFifo, 5);
    expectFreshRing (rings->dspStateFifo, 4);
    EXPECT_EQ (rings->displaySampleCounter.load(), 0u);

    // A fresh DSP-state slot reads as an idle record: zeros with state code 3.
    rings->dspStateFifo.advanceWriteIndex();
    // The index was advanced without writing the slot, so the read returns the slot's initial
    // content. Presetting -1 and 5 makes sure the values checked below came from the ring and not
    // from the record's own defaults.
    DspStateRecord r;
    r.stateCode = -1.0f;
    r.adaptiveDriveOffsetDb = 5.0f;
    bool ok = false;
    ASSERT_TRUE (rings->dspStateFifo.readRecord (0, r, ok));
    EXPECT_TRUE (ok);
    EXPECT_EQ (r.stateCode, 3.0f);
    EXPECT_EQ (r.adaptiveDriveOffsetDb, 0.0f);
    EXPECT_EQ (r.sampleIndex, 0u);
}

TEST (StereoPairFifo, ReadyCountAtTheCapacityEdges)
{
    struct Case
    {
        int pushes;
        int expectedReady;
    };

    // With nothing read, the ready count is the number of pushes modulo 8192. For the last row, 3
    // * 8192 + 5 = 24581 pushes leave the write index at 5, so a reader sees 5 pairs and gets no
    // sign that older ones were overwritten.
    const Case cases[] = {
        { 0, 0 },
        { 1, 1 },
        { 8191, 8191 }, // exactly full: the most a reader can have waiting
        { 8192, 0 }, // one more wraps the backlog round to nothing
        { 8193, 1 },
        { 3 * 8192 + 5, 5 },
    };

    for (const auto& c : cases)
    {
        auto fifo = std::make_unique<StereoPairFifo>();
        for (int i = 0; i < c.pushes; ++i)
            fifo->push ((float) i, (float) -i);

        for (int r = 0; r < fifo->getNumReaders(); ++r)
            EXPECT_EQ (fifo->getNumReady (r), c.expectedReady) << c.pushes << " pushes, reader " << r;

        EXPECT_EQ (fifo->getWriteIndex(), c.pushes % 8192);
    }
}

TEST (StereoPairFifo, ExactlyFullRingReadsBackInOrder)
{
    auto fifo = std::make_unique<StereoPairFifo>();
    // Right is twice left, so swapped channels would show. The values stay below 2^24 and are
    // therefore exact as floats.
    for (int i = 0; i < 8191; ++i)
        fifo->push ((float) i, (float) (i * 2));

    const auto pairs = readAll (*fifo, 3);
    ASSERT_EQ (pairs.size(), 8191u);
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        ASSERT_EQ (pairs[i].left, (float) i);
        ASSERT_EQ (pairs[i].right, (float) (i * 2));
    }

    EXPECT_EQ (fifo->getNumReady (3), 0);
    EXPECT_EQ (fifo->getReadIndex (3), 8191);
    EXPECT_EQ (fifo->getNumReady (0), 8191) << "other readers keep their own backlog";
}

TEST (StereoPairFifo, ReadLargerThanReadyConsumesNothing)
{
    auto fifo = std::make_unique<StereoPairFifo>();
    for (int i = 0; i < 10; ++i)
        fifo->push ((float) i, 0.0f);

    // Taking one pair first moves the read index to 1, so the refusals below must preserve a
    // non-zero index. Nine pairs remain, which makes a request for 10 one too many.
    StereoPair one {};
    ASSERT_TRUE (fifo->read (1, &one, 1));
    EXPECT_EQ (one.left, 0.0f);

    std::vector<StereoPair> dest (20);
    EXPECT_FALSE (fifo->read (1, dest.data(), 10));
    EXPECT_EQ (fifo->getReadIndex (1), 1);
    EXPECT_EQ (fifo->getNumReady (1), 9);

    // A negative count is refused like an oversized one, without moving the index backwards.
    EXPECT_FALSE (fifo->read (1, dest.data(), -1));
    EXPECT_EQ (fifo->getReadIndex (1), 1);

    ASSERT_TRUE (fifo->read (1, dest.data(), 9));
    EXPECT_EQ (dest[0].left, 1.0f);
    EXPECT_EQ (dest[8].left, 9.0f);
    EXPECT_EQ (fifo->getNumReady (1), 0);
}

// Guards against a reader number beyond a ring's slots silently draining reader 0's pairs.
TEST (StereoPairFifo, ReadersOutsideTheRingReadNothingAndMoveNoIndex)
{
    auto fifo = std::make_unique<StereoPairFifo> (2);
    for (int i = 0; i < 4; ++i)
        fifo->push ((float) i, 0.0f);

    StereoPair p {};
    // The ring has readers 0 and 1, so 2 is the first number past the end, 7 lies further out and
    // -1 is below the range.
    for (const int reader : { 2, 7, -1 })
    {
        EXPECT_FALSE (fifo->hasReader (reader));
        EXPECT_FALSE (fifo->read (reader, &p, 1)) << reader;
        EXPECT_EQ (fifo->readNext (reader, p, true), StereoPairFifo::ReadResult::empty) << reader;
        EXPECT_EQ (fifo->getNumReady (reader), 0) << reader;
        // The skips are judged after the loop: readers 0 and 1 must still have all 4 pairs
        // waiting.
        fifo->skipReady (reader);
        fifo->skipToNewest (reader, 2);
    }
    EXPECT_EQ (fifo->getNumReady (0), 4);
    EXPECT_EQ (fifo->getNumReady (1), 4);
    EXPECT_EQ (fifo->getReadIndex (0), 0);
}

TEST (DisplayRings, TornSlotIsRetriedByWaveformReadsAndSkippedByStateReads)
{
    auto waveform = std::make_unique<OpenSlotRing<WaveformFifo>>();
    auto state = std::make_unique<OpenSlotRing<DspStateFifo>>();
    auto pairs = std::make_unique<OpenSlotRing<StereoPairFifo>>();

    for (int i = 0; i < 2; ++i)
    {
        waveform->push (MeterRecord { (float) i, 0, 0, 0, 1, 1 }, (uint64_t) i);
        state->push (DspStateRecord {}, 1.0f, (uint64_t) i);
        pairs->push ((float) i, 0.0f);
    }

    // A write begun and not ended leaves the slot torn. The record rings get it in their oldest
    // slot; the pair ring gets it in the second, so its read meets a good pair first.
    waveform->getSlot (0).beginWrite();
    state->getSlot (0).beginWrite();
    pairs->getSlot (1).beginWrite();

    WaveformRecord w;
    EXPECT_FALSE (waveform->readRecord (0, w));
    EXPECT_EQ (waveform->getReadIndex (0), 0) << "a torn waveform record is tried again";

    DspStateRecord s;
    // Starts as the opposite of the expected value, so the call has to write it. The return value
    // says that a record was consumed, while this flag says whether its contents can be used.
    bool ok = true;
    EXPECT_TRUE (state->readRecord (0, s, ok));
    EXPECT_FALSE (ok);
    EXPECT_EQ (state->getReadIndex (0), 1) << "a torn state record is skipped";
    EXPECT_TRUE (state->readRecord (0, s, ok));
    EXPECT_TRUE (ok);
    EXPECT_EQ (s.sampleIndex, 1u);
    EXPECT_FALSE (state->readRecord (0, s, ok)) << "nothing left";
    EXPECT_FALSE (ok);

    StereoPair dest[2];
    // Slot 0 is whole and slot 1 is torn. The index moves only if the whole request succeeds, so
    // the good first pair is not lost.
    EXPECT_FALSE (pairs->read (0, dest, 2));
    EXPECT_EQ (pairs->getReadIndex (0), 0) << "a failed multi-pair read consumes nothing";

    // Ending the write without changing the data makes the old contents readable again, so the
    // retry returns record 0.
    waveform->getSlot (0).endWrite();
    pairs->getSlot (1).endWrite();
    EXPECT_TRUE (waveform->readRecord (0, w));
    EXPECT_EQ (w.sampleIndex, 0u);
    EXPECT_TRUE (pairs->read (0, dest, 2));
    EXPECT_EQ (dest[1].left, 1.0f);
}

TEST (DisplayRings, WriteSlotPublishesOnlyWhenTheIndexAdvances)
{
    auto waveform = std::make_unique<WaveformFifo>();
    // Filling the slot leaves the write index alone, so readers see nothing ready until the
    // advance below publishes it.
    waveform->writeSlot (waveform->getWriteIndex(), WaveformRecord { 1, 2, 3, 4, 0.5f, 0.25f, 77 });
    EXPECT_EQ (waveform->getNumReady (2), 0);

    waveform->advanceWriteIndex();
    WaveformRecord r;
    ASSERT_TRUE (waveform->readRecord (2, r));
    EXPECT_EQ (r.outputRight, 4.0f);
    EXPECT_EQ (r.gainRight, 0.25f);
    EXPECT_EQ (r.sampleIndex, 77u);
    // Up from 2 to 4 for the single write; advancing the index does not count as another.
    EXPECT_EQ (waveform->getSlotSequence (0), 4);
}

TEST (DisplayRings, MeterWriteIndexWrapsAfterACapacityOfPushes)
{
    auto meter = std::make_unique<MeterFifo>();
    for (int i = 0; i < MeterFifo::capacity; ++i)
        meter->push (0, 0, 0, 0, 1, 1);
    EXPECT_EQ (meter->getWriteIndex(), 0);
    EXPECT_EQ (meter->getSlotSequence (0), 4);

    // A reader that was skipped to the present sees only what follows.
    meter->push (0.5f, 0, 0, 0, 1, 1);
    meter->skipReady (6);
    meter->push (0.25f, 0, 0, 0, 1, 1);
    MeterRecord r;
    ASSERT_TRUE (meter->readRecord (6, r));
    EXPECT_EQ (r.inputLeft, 0.25f);
    EXPECT_FALSE (meter->readRecord (6, r));
}

TEST (DspStateFifo, StateCodesOfTheAdaptiveGainStates)
{
    EXPECT_EQ (DspStateFifo::stateCodeFor ("RAMP"), 0.0f);
    EXPECT_EQ (DspStateFifo::stateCodeFor ("HOLD"), 1.0f);
    EXPECT_EQ (DspStateFifo::stateCodeFor ("BASELINE"), 3.0f);
    // Unknown text and the wrong letter case both fall back to 3, the code BASELINE has.
    EXPECT_EQ (DspStateFifo::stateCodeFor ("???"), 3.0f);
    EXPECT_EQ (DspStateFifo::stateCodeFor ("ramp"), 3.0f);
    // Stage numbers are not codes: stage 1 gives 0 and stage 2 gives 1, while the other stages
    // tried, including -1, give 3.
    const int byStage[][2] = { { -1, 3 }, { 0, 3 }, { 1, 0 }, { 2, 1 }, { 3, 3 } };
    for (const auto& row : byStage)
        EXPECT_EQ (DspStateFifo::stateCodeForStage (row[0]), row[1]) << "stage " << row[0];
}
