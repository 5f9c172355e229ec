#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Which input gain and drive each sample of the limiter chain's input-copy rings arrived with.

    The limiter passes see the drive through their threshold and (for some types) the input gain
    through what they store, while the output multiplies the delayed sample by both: when either
    moves, the samples still inside the lookahead delay must leave it with the gains their
    reduction was worked out for. The history keeps one entry per change, on the timeline of
    frames written into the rings, for as long as a delayed read can reach back to it.

    A block cuts into spans over which the gains are constant: the output side takes the gains of
    the delayed sample it reads; the detector side the largest drive of the samples inside the
    delay (the delayed one up to the newest) and an input gain that with it makes up the largest
    of their input gain × drive products, so no sample is limited as if it were quieter than it
    plays.

    `prepare` allocates; everything else is for the audio thread and allocates nothing.
*/
class PreLimiterGainHistory
{
public:
    struct Gains
    {
        float inputGain = 1.0f;
        float driveGain = 1.0f;
        float driveDb = 0.0f;
    };

    /** One stretch of a block with constant gains. */
    struct Span
    {
        int offset = 0, length = 0; // frames within the block
        Gains detector, delayed;
        bool settled = false; // no change reaches it: the block's own gains on both sides
    };

    /** Room for one change per frame over `horizonFrames`, the longest delayed read. */
    void prepare (int horizonFrames);

    /** Forgets every change: the rings hold no audio from before. */
    void reset() noexcept { count = 0; }

    /** Starts a block at the current position with these gains: records a change, and forgets
        the changes no read within `horizonFrames` can reach any more. */
    void beginBlock (const Gains& gains, int horizonFrames) noexcept;

    /** True when no change is kept: every sample in reach arrived with the block's gains. */
    bool isSteady() const noexcept { return count <= 1; }

    /** The span of the block starting at `offset` (of `frames`), with the output reading
        `delay` frames behind the write position. */
    Span spanAt (int offset, int frames, int delay) const noexcept;

    /** Moves the position past a block of `frames` frames. */
    void endBlock (int frames) noexcept { position += frames; }

    int64_t getPosition() const noexcept { return position; }

private:
    struct Entry
    {
        int64_t start = 0;
        Gains gains;
    };

    const Entry& at (int k) const noexcept { return entries[(size_t) ((head + k) % (int) entries.size())]; }

    std::vector<Entry> entries;
    int head = 0, count = 0;
    int64_t position = 0;
};
