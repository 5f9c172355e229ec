#include "engine/PreLimiterGainHistory.h"

#include <algorithm>
#include <cstring>

namespace
{
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

void PreLimiterGainHistory::prepare (int horizonFrames)
{
    const auto capacity = (size_t) std::max (1, horizonFrames) + 2;
    if (entries.size() != capacity)
        entries.assign (capacity, Entry {});
    head = 0;
    count = 0;
    position = 0;
}

void PreLimiterGainHistory::beginBlock (const Gains& gains, int horizonFrames) noexcept
{
    const auto capacity = (int) entries.size();
    if (capacity == 0)
        return;

    const auto changed = count == 0 || ! sameBits (at (count - 1).gains.inputGain, gains.inputGain)
                         || ! sameBits (at (count - 1).gains.driveGain, gains.driveGain);
    if (changed)
    {
        // Full only when the horizon outgrew preparation: the oldest change goes first.
        if (count == capacity)
        {
            head = (head + 1) % capacity;
            --count;
        }
        entries[(size_t) ((head + count) % capacity)] = { position, gains };
        ++count;
    }

    // An entry is needed while the next one starts inside the reach of a delayed read.
    while (count >= 2 && at (1).start <= position - std::max (1, horizonFrames))
    {
        head = (head + 1) % capacity;
        --count;
    }
}

PreLimiterGainHistory::Span PreLimiterGainHistory::spanAt (int offset, int frames, int delay) const noexcept
{
    Span span;
    span.offset = offset;
    span.length = frames - offset;
    span.settled = true;
    if (count == 0)
        return span;

    const auto a = position + offset;
    const auto reach = std::max (0, delay);
    const auto oldest = a - reach;
    const auto& last = at (count - 1);
    span.detector = span.delayed = last.gains;
    if (last.start <= oldest)
    {
        // Every sample in the delay arrived with the newest gains; so will every later one.
        return span;
    }

    // Newest first: every entry down to the one holding the delayed sample covers some of the
    // samples inside the delay.
    span.settled = false;
    auto end = position + frames;
    span.delayed = at (0).gains; // a sample older than the history: the first gains it knows
    auto loudest = 0.0f; // the largest input gain × drive
    for (int k = count - 1; k >= 0; --k)
    {
        const auto& e = at (k);
        loudest = std::max (loudest, e.gains.inputGain * e.gains.driveGain);
        span.detector.inputGain = std::max (span.detector.inputGain, e.gains.inputGain);
        if (e.gains.driveDb > span.detector.driveDb)
        {
            span.detector.driveDb = e.gains.driveDb;
            span.detector.driveGain = e.gains.driveGain;
        }

        // The gains change where an entry's first sample reaches the output.
        if (k > 0 && e.start + reach > a)
            end = std::min (end, e.start + reach);

        if (e.start <= oldest)
        {
            span.delayed = e.gains;
            break;
        }
    }

    // The passes take the drive through their threshold, for old and new samples alike, so it
    // must be the largest; the input gain then needs to make up only the largest product.
    if (span.detector.driveGain > 0.0f)
        span.detector.inputGain = std::min (span.detector.inputGain, loudest / span.detector.driveGain);

    span.length = (int) (end - a);
    return span;
}
