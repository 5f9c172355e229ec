/*
 * Times one 512-frame block at a time going into or out of the display rings, one operation per
 * benchmark, and last the complete feed. The write cases take their samples from a StereoBlock
 * built before the loop, so the sine and cosine are not timed. The read cases push a new block
 * with the timer paused before each timed read. Each case calls setAudioRate after its loop, when
 * the iteration count is final.
 */
#include "analysis/DisplayFeed.h"
#include "analysis/VisualizationHub.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Costs of the display road per audio block. "audio_x" is seconds of 48 kHz audio handled per
// second of processing; compare the ring writes with the plain copy of the same values.
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

struct StereoBlock
{
    std::vector<float> left, right, gain;
    // Points into this object's own vectors, so use a block where it was built: a copy would still
    // point at the source's samples.
    const float* channels[2];

    StereoBlock()
        : left (blockSize), right (blockSize), gain (blockSize, 0.9f)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // 0.05 rad per sample is about 382 Hz at 48 kHz, roughly four periods in a block,
            // peaking at 0.5.
            left[(size_t) i] = 0.5f * (float) std::sin (0.05 * i);
            right[(size_t) i] = 0.5f * (float) std::cos (0.05 * i);
        }
        channels[0] = left.data();
        channels[1] = right.data();
    }
};

void setAudioRate (benchmark::State& state)
{
    // kIsRate divides by the measured time: 1000 iterations are 512000 frames or 10.67 s of audio,
    // so 1 ms of work gives about 10667.
    state.counters["audio_x"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

void BM_PlainCopyOfMeterValues (benchmark::State& state)
{
    const StereoBlock b;
    std::vector<MeterRecord> target (65536);
    size_t w = 0;
    for (auto _ : state)
    {
        // The mask wraps only because 65536 is a power of two; the index returns to 0 after 128
        // blocks.
        for (int i = 0; i < blockSize; ++i, w = (w + 1) & 65535)
            target[w] = { b.left[(size_t) i], b.right[(size_t) i], b.left[(size_t) i], b.right[(size_t) i], b.gain[(size_t) i], b.gain[(size_t) i] };
        // Exposing the pointer and then clobbering memory makes the stores count as observed;
        // otherwise the compiler could drop the copy.
        benchmark::DoNotOptimize (target.data());
        benchmark::ClobberMemory();
    }
    setAudioRate (state);
}
BENCHMARK (BM_PlainCopyOfMeterValues);

void BM_MeterFifoPush (benchmark::State& state)
{
    const StereoBlock b;
    auto fifo = std::make_unique<MeterFifo>();
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            fifo->push (b.left[(size_t) i], b.right[(size_t) i], b.left[(size_t) i], b.right[(size_t) i], b.gain[(size_t) i], b.gain[(size_t) i]);
        benchmark::ClobberMemory();
    }
    setAudioRate (state);
}
BENCHMARK (BM_MeterFifoPush);

void BM_StereoPairFifoPush (benchmark::State& state)
{
    const StereoBlock b;
    auto fifo = std::make_unique<StereoPairFifo>();
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            fifo->push (b.left[(size_t) i], b.right[(size_t) i]);
        benchmark::ClobberMemory();
    }
    setAudioRate (state);
}
BENCHMARK (BM_StereoPairFifoPush);

void BM_StereoPairFifoRead (benchmark::State& state)
{
    auto fifo = std::make_unique<StereoPairFifo>();
    std::vector<StereoPair> dest (blockSize);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < blockSize; ++i)
            fifo->push ((float) i, (float) -i);
        state.ResumeTiming();

        benchmark::DoNotOptimize (fifo->read (0, dest.data(), blockSize));
        benchmark::ClobberMemory();
    }
    setAudioRate (state);
}
BENCHMARK (BM_StereoPairFifoRead);

void BM_WaveformFifoReadRecord (benchmark::State& state)
{
    auto fifo = std::make_unique<WaveformFifo>();
    WaveformRecord r;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < blockSize; ++i)
            fifo->push (MeterRecord { 0.1f, 0.2f, 0.3f, 0.4f, 1, 1 }, (uint64_t) i);
        state.ResumeTiming();

        // One call per record, so the call overhead is paid 512 times per iteration, unlike the
        // single bulk read of the stereo pairs.
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (fifo->readRecord (0, r));
    }
    setAudioRate (state);
}
BENCHMARK (BM_WaveformFifoReadRecord);

/** The whole per-block feed of a processed stereo block: meter, waveform, DSP-state and four
    stereo-pair rings, optionally with the hub's polar push (its threads running). */
void BM_DisplayFeedProcessedStereoBlock (benchmark::State& state)
{
    const bool withHub = state.range (0) != 0;
    const StereoBlock in, out;
    auto rings = std::make_unique<DisplayRings>();
    // Declared after the rings so that it is destroyed before them, as it is given a pointer to
    // their meter ring.
    std::unique_ptr<VisualizationHub> hub;
    if (withHub)
    {
        hub = std::make_unique<VisualizationHub>();
        hub->setMeterSource (&rings->meterFifo);
        hub->prepare (sampleRate);
    }

    const DspStateRecord snapshot {};
    for (auto _ : state)
    {
        DisplayFeed::writeProcessedBlock (*rings, in.channels, out.channels, 2, in.gain.data(), in.gain.data(), blockSize, snapshot, 0.0f, hub.get());
        benchmark::ClobberMemory();
    }
    setAudioRate (state);
}
// Reported as hub:0 and hub:1; the difference is what the hub adds to a block.
BENCHMARK (BM_DisplayFeedProcessedStereoBlock)->Arg (0)->Arg (1)->ArgName ("hub");
} // namespace
