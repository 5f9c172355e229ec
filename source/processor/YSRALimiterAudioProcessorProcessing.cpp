#include "processor/YSRALimiterAudioProcessor.h"

#include "core/FrameCopy.h"
#include "core/ScopedFlushDenormals.h"
#include "engine/GainMath.h"

#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
using PeakLanes = float __attribute__ ((vector_size (16)));
using PeakBits = int32_t __attribute__ ((vector_size (16)));

// +120 dBFS: far beyond any signal, and small enough that no gain, level over a threshold,
// square or sum the engine and meters form from it can overflow.
constexpr float largestInputMagnitude = 1.0e6f;

// A NaN or infinity from an earlier plug-in would otherwise sit in filter and envelope
// state for good; as silence it costs one sample and poisons nothing. A finite sample
// larger than any signal is held to the largest one, so that nothing derived from it
// overflows to infinity, which would stay in envelopes just the same.
void replaceNonFinite (juce::AudioBuffer<float>& b, int frames) noexcept
{
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        // A magnitude compare is false for NaN and above the largest float for infinity; as
        // selects they run a vector at a time.
        auto* d = b.getWritePointer (c);
        for (int i = 0; i < frames; ++i)
        {
            const auto x = std::abs (d[i]) <= std::numeric_limits<float>::max() ? d[i] : 0.0f;
            d[i] = juce::jlimit (-largestInputMagnitude, largestInputMagnitude, x);
        }
    }
}

// Copies a channel's frames and returns their largest magnitude, a vector at a time: selects
// only, so every sample and the peak come out as plain loops give them, and a NaN never
// replaces a peak. With `makeFinite`, each sample is made finite and held within the largest
// input magnitude on the way, as replaceNonFinite leaves it.
template <bool makeFinite>
float copyChannelWithPeak (float* destination, const float* source, int frames) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();
    float peak = 0.0f;
    auto i = 0;
    if (frames >= 4)
    {
        PeakLanes lanes {};
#if defined(__SSE2__)
        // The plain form below by the processor's own operations, the clamp left out: it leaves
        // every sample at most the largest input magnitude as it is. A run with a sample above
        // that runs the plain form again from the start.
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto peaks = _mm_setzero_ps(), above = _mm_setzero_ps();
        for (; i + 4 <= frames; i += 4)
        {
            auto x = _mm_loadu_ps (source + i);
            auto magnitude = _mm_and_ps (x, magnitudeBits);
            if constexpr (makeFinite)
            {
                const auto finite = _mm_cmple_ps (magnitude, _mm_set1_ps (largest));
                x = _mm_and_ps (x, finite);
                magnitude = _mm_and_ps (magnitude, finite);
                above = _mm_or_ps (above, _mm_cmpgt_ps (magnitude, _mm_set1_ps (largestInputMagnitude)));
            }
            _mm_storeu_ps (destination + i, x);
            // x > b ? x : b, so a NaN magnitude leaves the peaks as the select below does.
            peaks = _mm_max_ps (magnitude, peaks);
        }
        std::memcpy (&lanes, &peaks, sizeof (lanes));
        if (_mm_movemask_ps (above) != 0)
        {
            i = 0;
            lanes = PeakLanes {};
        }
#endif
        for (; i + 4 <= frames; i += 4)
        {
            PeakLanes x;
            std::memcpy (&x, source + i, sizeof (x));
            if constexpr (makeFinite)
            {
                x = (PeakLanes) ((PeakBits) x & 0x7fffffff) <= largest ? x : 0.0f;
                x = x < -largestInputMagnitude ? -largestInputMagnitude : (largestInputMagnitude < x ? largestInputMagnitude : x);
            }
            std::memcpy (destination + i, &x, sizeof (x));
            const auto magnitude = (PeakLanes) ((PeakBits) x & 0x7fffffff);
            lanes = lanes < magnitude ? magnitude : lanes;
        }
        for (int k = 0; k < 4; ++k)
            peak = std::max (peak, lanes[k]);
    }
    for (; i < frames; ++i)
    {
        auto x = source[i];
        if constexpr (makeFinite)
            x = juce::jlimit (-largestInputMagnitude, largestInputMagnitude, std::abs (x) <= largest ? x : 0.0f);
        destination[i] = x;
        peak = std::max (peak, std::abs (x));
    }
    return peak;
}

// Points `view` at frames [start, start + frames) of the first `channelLimit` channels of
// `host` without allocating.
void referToFrames (juce::AudioBuffer<float>& view, juce::AudioBuffer<float>& host, int start, int frames,
    int channelLimit = 32) noexcept
{
    const auto numChannels = std::min ({ host.getNumChannels(), channelLimit, 32 });

    // Most blocks find the view pointing there already. Writes go through the view, so a
    // buffer marked clear is marked written again on the way.
    if (view.getNumSamples() == frames && view.getNumChannels() == numChannels && ! view.hasBeenCleared() && ! host.hasBeenCleared())
    {
        auto same = true;
        for (int c = 0; c < numChannels && same; ++c)
            same = view.getReadPointer (c) == host.getReadPointer (c) + start;
        if (same)
            return;
    }

    float* channels[32];
    for (int c = 0; c < numChannels; ++c)
        channels[c] = host.getWritePointer (c) + start;
    view.setDataToReferTo (channels, numChannels, frames);
}
} // namespace

bool YSRALimiterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The engine maps its sides onto exactly two channels.
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void YSRALimiterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedFlushDenormals noDenormals;
    const auto total = buffer.getNumSamples();
    // Hosts flush parameters with empty blocks: nothing to process, and nothing to count.
    if (total < 1)
        return;

    // Cut by the prepared size, never by a buffer's current shape, which is the last block's.
    const auto chunk = preparedBlockSize.load();
    if (chunk < 1)
    {
        buffer.clear(); // not prepared yet
        return;
    }

    for (int start = 0; start < total;)
    {
        auto n = std::min (chunk, total - start);
        // A settling ends at the start of a block: cut there, it ends on the same frame
        // whatever sizes the host sends.
        if (const auto settle = limiterChain.forcing.framesBeforeSettlingEnds (engine.sampleRate); settle > 0 && settle < n)
            n = settle;

        if (n == total)
            processChunk (buffer);
        else
        {
            referToFrames (hostChunkView, buffer, start, n);
            processChunk (hostChunkView);
        }
        start += n;
    }
}

void YSRALimiterAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();

    // While buffers are reshaped, or before the first preparation, the engine cannot run;
    // silence keeps the level under the ceiling and the timing from jumping.
    if (reconfiguring.load())
    {
        buffer.clear();
        return;
    }

    // Reset requests are taken once, with the flags they were raised with.
    const auto request = resetRequest.take();
    if (request.pending && request.level != None)
        applyResetLevel (request.keepSafetyState, request.level);
    if (inputLevelingResetRequested.load (std::memory_order_relaxed) && CheapAtomics::takeFlag (inputLevelingResetRequested))
        resetInputLeveling();

    const auto& rings = engine.inputCopyRings;
    const auto prepared = preparedBlockSize.load() > 0 && latencyDelayLength > 0
                          && std::all_of (rings.begin(), rings.end(), [] (const auto& r)
                              { return r.buffer.getNumSamples() > 0; });
    if (! prepared || n > workBlock.getNumSamples())
    {
        buffer.clear();
        return;
    }

    // Taken before the settings are copied: a request raised after this point is left for the
    // next block, whose copy holds the value that raised it.
    const auto configureStages = takeStageConfigRequest();
    refreshBlockSettings();
    const auto& snapshot = blockSettings;

    const auto timed = snapshot.nav4_button.load();
    if (timed)
        applyPendingDspStatisticsReset();
    const auto startTicks = timed ? juce::Time::getHighResolutionTicks() : (juce::int64) 0;

    // The work copy is a view of the prepared storage: its shape never follows the block.
    referToFrames (workView, workBlock, 0, n, buffer.getNumChannels());
    // The work copy, finite, and the block's input peak in one pass.
    auto inPeak = 0.0f;
    for (int c = 0; c < workView.getNumChannels(); ++c)
        inPeak = std::max (inPeak, copyChannelWithPeak<true> (workView.getWritePointer (c), buffer.getReadPointer (c), n));

    // Bypass crossfade: after bypass ends, 20 ms dry, then 50 ms fade to the processed signal.
    const auto bypass = snapshot.bypass.load();
    auto crossfading = false;
    if (bypass)
        crossfadePosition = crossfadeHoldSamples = crossfadeSamples = 0;
    else
    {
        if (wasBypassed)
        {
            const auto fs = engine.sampleRate > 0.0 ? engine.sampleRate : 48000.0;
            crossfadeHoldSamples = std::max (1, (int) (fs * 0.02 + 0.5));
            crossfadeSamples = std::max (1, (int) (fs * 0.05 + 0.5));
            crossfadePosition = 0;
        }
        crossfading = crossfadeSamples > 0 && crossfadePosition < crossfadeHoldSamples + crossfadeSamples;
    }

    // The delayed dry signal is heard only while bypassed, fading in from it or with the
    // limiter bypassed; the line takes every block all the same.
    const auto limiterBypassed = ! bypass && snapshot.limiter_bypass.load();
    applyLatencyDelay (workView, bypass || crossfading || limiterBypassed);
    const auto delayReady = latencyDelayLength >= 1 && latencyDelayOutput.getNumSamples() >= n;

    if (crossfading)
    {
        const auto lastDelayChannel = latencyDelayOutput.getNumChannels() - 1;
        for (int c = 0; c < std::min (workView.getNumChannels(), bypassDryCopy.getNumChannels()); ++c)
        {
            if (delayReady && lastDelayChannel >= 0)
                bypassDryCopy.copyFrom (c, 0, latencyDelayOutput, std::min (c, lastDelayChannel), 0, n);
            else
                bypassDryCopy.copyFrom (c, 0, workView, c, 0, n);
        }
    }

    takeAdaptiveRequests (snapshot);
    const auto shadows = planShadows (workView, snapshot);

    // Shadows may begin inside the processor's chain; without them it stays as it is.
    if (shadows.first)
        armShadowsInOwnChain (shadows);
    runEngine (workView, snapshot, configureStages);
    if (shadows.first)
        limiterChain.setEnvelopeHook ({});

    if (bypass && delayReady)
    {
        for (int c = 0; c < std::min (workView.getNumChannels(), latencyDelayOutput.getNumChannels()); ++c)
        {
            if (latencyDelayOutput.hasBeenCleared())
                workView.clear (c, 0, n);
            else
                workView.copyFrom (c, 0, latencyDelayOutput, c, 0, n);
        }
    }

    // With the limiter bypassed the reported latency stays, so the dry signal keeps its delay:
    // hosts align on it, and switching the limiter back in moves nothing in time.
    if (limiterBypassed && delayReady)
    {
        const auto gain = GainMath::dbToGain (snapshot.output.load());
        for (int c = 0; c < workView.getNumChannels(); ++c)
        {
            if (c >= latencyDelayOutput.getNumChannels() || latencyDelayOutput.hasBeenCleared())
                workView.clear (c, 0, n);
            else
                workView.copyFrom (c, 0, latencyDelayOutput.getReadPointer (c), n, gain);
        }
    }

    runShadows (shadows, workView, snapshot);

    if (crossfading && bypassDryCopy.getNumSamples() >= n)
    {
        const auto hold = crossfadeHoldSamples, fade = crossfadeSamples;
        const auto count = std::min (hold + fade - crossfadePosition, n);
        const auto channels = std::min (workView.getNumChannels(), bypassDryCopy.getNumChannels());
        for (int k = 0; k < count; ++k)
        {
            const auto j = crossfadePosition + k;
            const auto m = j < hold ? 0.0f : juce::jlimit (0.0f, 1.0f, (float) (j - hold + 1) / (float) fade);
            for (int c = 0; c < channels; ++c)
            {
                const auto wet = workView.getSample (c, k);
                const auto dry = bypassDryCopy.getSample (c, k);
                workView.setSample (c, k, (wet - dry) * m + dry);
            }
        }
        crossfadePosition += count;
        if (crossfadePosition >= hold + fade)
            crossfadePosition = crossfadeHoldSamples = crossfadeSamples = 0;
    }

    // The output and its peak in one pass.
    auto outPeak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (c < workView.getNumChannels())
            outPeak = std::max (outPeak, copyChannelWithPeak<false> (buffer.getWritePointer (c), workView.getReadPointer (c), n));
        else
            buffer.clear (c, 0, n);
    }

    wasBypassed = bypass;
    finishBlockFigures (buffer, inPeak, outPeak, n, timed, startTicks);
}

void YSRALimiterAudioProcessor::refreshBlockSettings() noexcept
{
    const auto& live = parameterUpdateManager.liveSettings;
    const auto revision = live.getRevision();
    if (blockSettingsTaken && revision == blockSettingsRevision)
        return;

    live.copyTo (blockSettings);
    blockSettingsRevision = revision;
    blockSettingsTaken = true;
    ++blockSettingsGeneration;
    latencyMemo.valid = false;
}

void YSRALimiterAudioProcessor::applyPendingDspStatisticsReset() noexcept
{
    if (! CheapAtomics::takeFlag (dspStatisticsResetRequested))
        return;

    dspLoad.maxLoadPercent.store (0.0);
    for (auto& h : dspLoad.history)
        h.store (0.0);
    dspLoad.historyIndex.store (0);
    dspLoad.overloaded.store (false);

    auto& f = blockFigures;
    f.silenceEventCaptured.store (false);
    f.silenceEventInputPeak.store (0.0f);
    f.silenceEventOutputPeak.store (0.0f);
    f.silenceEventBlock.store (0);
    f.silentBlockTotal.store (0);
}

void YSRALimiterAudioProcessor::finishBlockFigures (const juce::AudioBuffer<float>& output, float inPeak, float outPeak, int n,
    bool timed, juce::int64 startTicks) noexcept
{
    auto& f = blockFigures;
    if (timed)
    {
        if (blockHealthAnalyser != nullptr)
            blockHealthAnalyser->analyseBlock (output, n);

        const auto ms = (double) (juce::Time::getHighResolutionTicks() - startTicks)
                        / (double) juce::Time::getHighResolutionTicksPerSecond() * 1000.0;
        constexpr double smoothing = 0.1;
        f.lastBlockMs.store (ms);
        f.smoothedBlockMs.store ((1.0 - smoothing) * f.smoothedBlockMs.load() + smoothing * ms);
        f.maxBlockMs.store (std::max (f.maxBlockMs.load(), ms));
        const auto fs = engine.sampleRate;
        const auto blockMs = fs > 0.0 ? n * 1000.0 / fs : 0.0;
        if (blockMs > 0.0)
        {
            audioHealth.recordBlockTime (ms, n, fs);
            f.blockLoadPercent.store (ms / blockMs * 100.0);
            if (ms >= 0.98 * blockMs)
            {
                f.overrunFlag.store (true);
                f.overrunCount.fetch_add (1);
            }
        }
    }

    // Only this thread writes the counts and peaks: plain loads and stores, no locked
    // instruction per block.
    constexpr auto relaxed = std::memory_order_relaxed;
    constexpr auto release = std::memory_order_release;
    const auto count = f.processedBlockCount.load (relaxed) + 1;
    f.processedBlockCount.store (count, release);

    // The clock (and the framework's shared counter it updates) once per millisecond of
    // audio, which is the figure's resolution, instead of once per call.
    framesSinceBlockTime += n;
    if ((double) framesSinceBlockTime * 1000.0 >= engine.sampleRate || f.lastBlockTimeMs.load (relaxed) == 0)
    {
        framesSinceBlockTime = 0;
        f.lastBlockTimeMs.store (juce::Time::getMillisecondCounter(), release);
    }

    f.outputPeak.store (outPeak, release);
    f.inputPeak.store (inPeak, release);

    // The largest magnitude of the input the block's output comes from: its frames one reported
    // latency back in the delay line, which has taken the block (`fallback` without a line).
    const auto delayedInputPeak = [this] (int frames, float fallback)
    {
        const auto length = latencyDelayLength;
        if (length < 1 || latencyDelayLine.getNumSamples() < length || frames < 1 || frames > length)
            return fallback;

        const auto delay = juce::jlimit (0, length - 1, reportedLatencySamples.load());
        auto read = latencyDelayWritePosition - frames - delay;
        while (read < 0)
            read += length;

        auto peak = 0.0f;
        for (int c = 0; c < latencyDelayLine.getNumChannels(); ++c)
        {
            const auto* line = latencyDelayLine.getReadPointer (c);
            for (int i = 0, pos = read; i < frames; ++i, pos = pos + 1 == length ? 0 : pos + 1)
                peak = std::max (peak, std::abs (line[pos]));
        }
        return peak;
    };

    if (outPeak < 1.0e-4f)
    {
        const auto run = f.silentBlockRun.load (relaxed);
        f.silentBlockRun.store (run + 1, release);
        f.silentBlockTotal.store (f.silentBlockTotal.load (relaxed) + 1, release);
        // A dropout is a silent output whose own input was not: sound going in now leaves one
        // latency later, so the block's input is not what its output is held against.
        if (run == 0 && ! f.silenceEventCaptured.load())
        {
            if (const auto sourcePeak = delayedInputPeak (n, inPeak); sourcePeak > 0.01f)
            {
                f.silenceEventCaptured.store (true);
                f.silenceEventInputPeak.store (sourcePeak);
                f.silenceEventOutputPeak.store (outPeak);
                f.silenceEventBlock.store (count);
            }
        }
    }
    else
        CheapAtomics::storeIfChanged (f.silentBlockRun, (int64_t) 0);
}

//==============================================================================
void YSRALimiterAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedFlushDenormals noDenormals;
    const auto total = buffer.getNumSamples();
    if (total < 1)
        return;

    const auto chunk = preparedBlockSize.load();
    if (chunk < 1)
    {
        buffer.clear(); // not prepared yet
        return;
    }

    if (total <= chunk)
    {
        processBypassedChunk (buffer);
        return;
    }

    for (int start = 0; start < total; start += chunk)
    {
        referToFrames (hostChunkView, buffer, start, std::min (chunk, total - start));
        processBypassedChunk (hostChunkView);
    }
}

void YSRALimiterAudioProcessor::processBypassedChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();
    for (int c = getTotalNumInputChannels(); c < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, n);

    if (reconfiguring.load() || latencyDelayLength < 1)
    {
        buffer.clear();
        return;
    }

    replaceNonFinite (buffer, n);
    applyLatencyDelay (buffer, true);
    // The engine hears none of this: processing resumes as after the bypass parameter, from
    // the delayed input, so nothing the engine held from before the bypass is played.
    wasBypassed = true;
    if (latencyDelayOutput.getNumSamples() < n)
        return;

    const auto channels = std::min ({ latencyDelayOutput.getNumChannels(), buffer.getNumChannels(), getTotalNumInputChannels() });
    for (int c = 0; c < channels; ++c)
    {
        if (latencyDelayOutput.hasBeenCleared())
            buffer.clear (c, 0, n);
        else
            buffer.copyFrom (c, 0, latencyDelayOutput, c, 0, n);
    }
}

void YSRALimiterAudioProcessor::applyLatencyDelay (const juce::AudioBuffer<float>& block, bool readOut) noexcept
{
    const auto length = latencyDelayLength;
    const auto frames = block.getNumSamples();
    if (length < 1 || latencyDelayLine.getNumSamples() < length || frames < 1 || latencyDelayOutput.getNumSamples() < frames)
        return;

    const auto delay = juce::jlimit (0, length - 1, reportedLatencySamples.load());
    const auto channels = std::min (latencyDelayLine.getNumChannels(), block.getNumChannels());
    const auto writeStart = latencyDelayWritePosition;

    // Writing the whole block before reading gives what a sample-by-sample pass gives as long
    // as no frame reads a position a later frame of the block writes.
    const auto blockWise = delay + frames <= length;
    auto readStart = writeStart - delay;
    if (readStart < 0)
        readStart += length;

    for (int c = 0; c < channels; ++c)
    {
        auto* line = latencyDelayLine.getWritePointer (c);
        const auto* in = block.getReadPointer (c);
        auto* out = latencyDelayOutput.getWritePointer (c);

        if (blockWise)
        {
            for (int done = 0, write = writeStart; done < frames;)
            {
                const auto count = std::min (frames - done, length - write);
                FrameCopy::copy (line + write, in + done, count);
                done += count;
                write = write + count == length ? 0 : write + count;
            }
            for (int done = 0, read = readStart; readOut && done < frames;)
            {
                const auto count = std::min (frames - done, length - read);
                FrameCopy::copy (out + done, line + read, count);
                done += count;
                read = read + count == length ? 0 : read + count;
            }
            continue;
        }

        auto write = writeStart;
        auto read = readStart;
        if (! readOut)
        {
            for (int done = 0; done < frames;)
            {
                const auto count = std::min (frames - done, length - write);
                FrameCopy::copy (line + write, in + done, count);
                done += count;
                write = write + count == length ? 0 : write + count;
            }
            continue;
        }
        for (int i = 0; i < frames; ++i)
        {
            line[write] = in[i];
            out[i] = line[read];
            if (++write == length)
                write = 0;
            if (++read == length)
                read = 0;
        }
    }

    for (int c = channels; readOut && c < latencyDelayOutput.getNumChannels(); ++c)
        latencyDelayOutput.clear (c, 0, frames);

    latencyDelayWritePosition = (writeStart + frames) % length;
}

void YSRALimiterAudioProcessor::resetBypassCrossfade (bool bypassed) noexcept
{
    bypassDryCopy.clear();
    wasBypassed = bypassed;
    crossfadePosition = crossfadeHoldSamples = crossfadeSamples = 0;
}
