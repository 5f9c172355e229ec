/*
 * Turns weighted samples into windowed loudness and long-term figures. update() sends the same
 * samples through walk() twice, once per window, and walk() calls the matching block-done method
 * at each block end. That method reads the slot whose window is complete, empties it and moves on;
 * full windows then feed the lists behind the integrated loudness and the range. reset() must come
 * before the first update() to set the block constants, and clearLongTerm() restarts the lists
 * independently of the windows.
 */
#include "analysis/LoudnessStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr int stretchLength = 1024;

// Spread between the 10 % and 95 % points of n sorted values (1-based positions, halves rounded
// away from zero).
double percentileSpread (const double* sorted, size_t n) noexcept
{
    // Needs n of at least 1. With ten values the positions are 9.55 and 1.9, rounded to 10 and 2,
    // so the result is sorted[9] - sorted[1]; a single value gives 0.
    const double count = (double) n;
    const auto hi = (size_t) std::round ((count - 1.0) * 95.0 / 100.0 + 1.0);
    const auto lo = (size_t) std::round ((count - 1.0) * 10.0 / 100.0 + 1.0);
    return sorted[hi - 1] - sorted[lo - 1];
}
} // namespace

void LoudnessStatistics::reset (double fs) noexcept
{
    // The momentary factors are kept exactly so: 0.4 / 0.10000000000000003 is not quite 4.
    momentary.blockLength = std::max (std::floor (fs * 0.10000000000000003), 1.0);
    momentary.divisor = momentary.blockLength * 3.999999999999999;
    momentary.slots = 4; // round (divisor / block length)

    shortTerm.blockLength = std::max (std::floor (fs * 0.1), 1.0);
    shortTerm.divisor = 30.0 * shortTerm.blockLength;
    shortTerm.slots = 30;

    // A rate that is not a number leaves the block lengths at NaN; one sample per block is the
    // only safe reading of that.
    for (auto* w : { &momentary, &shortTerm })
    {
        // Negated on purpose: every comparison with NaN is false, so a plain "less than 1" test
        // would let it through.
        if (! (w->blockLength >= 1.0))
        {
            w->blockLength = 1.0;
            w->divisor = w == &momentary ? 3.999999999999999 : 30.0;
        }
        w->left.fill (0.0);
        w->right.fill (0.0);
        w->gathered = 0.0;
        w->slot = 0;
        // Minus infinity stands until the window has filled for the first time.
        w->value = -infinity;
        w->completed = 0.0;
    }
}

void LoudnessStatistics::clearLongTerm() noexcept
{
    integratedLufs = -infinity;
    blockPowers.clear();
    blockLoudness.clear();
    gatedSum = 0.0;
    gatedCount = 0.0;
    // No finite loudness exceeds this, so it marks a relative gate that has not been worked out
    // yet.
    relativeThresholdLufs = infinity;

    loudnessRangeLu = 0.0;
    shortTermList.clear();
    // The sorted values and their power sum describe the same set and must be cleared together, or
    // the mean in rangeOfKeptValues() would be wrong.
    sortedKept.clear();
    keptPowerSum = 0.0;
}

// Cuts the input at block ends and calls onBlock after each full block. With blocks of 4800, an
// input of 6000 frames runs as 4800, one callback, then 1200 that stay gathered for the next call.
template <typename OnBlock>
void LoudnessStatistics::walk (Window& w, const double* left, const double* right, int n, OnBlock&& onBlock)
{
    int pos = 0;
    while (pos < n)
    {
        const int run = (int) std::min (w.blockLength - w.gathered, (double) (n - pos));

        double sumLeft = 0.0, sumRight = 0.0;
        // Squares are summed in stretches and divided once per stretch: a run of 4800 makes four
        // of 1024 and one of 704.
        for (int start = pos; start < pos + run; start += stretchLength)
        {
            const int end = std::min (start + stretchLength, pos + run);
            double stretchLeft = 0.0, stretchRight = 0.0;
            for (int i = start; i < end; ++i)
            {
                stretchLeft += left[i] * left[i];
                stretchRight += right[i] * right[i];
            }
            sumLeft += stretchLeft / w.divisor;
            sumRight += stretchRight / w.divisor;
        }

        // Every slot gets every run; a slot is zeroed when read, so it always holds exactly the
        // blocks of one window when its turn comes.
        for (int s = 0; s < w.slots; ++s)
        {
            w.left[(size_t) s] += sumLeft;
            w.right[(size_t) s] += sumRight;
        }

        w.gathered += run;
        pos += run;

        if (w.gathered >= w.blockLength)
        {
            w.gathered = 0.0;
            onBlock();
        }
    }
}

void LoudnessStatistics::update (const double* left, const double* right, int n, double wL, double wR)
{
    if (n <= 0)
        return;

    // The channel weights are applied only when a slot is read, so the weights of the current call
    // cover the whole window, including samples from earlier calls.
    walk (momentary, left, right, n, [this, wL, wR]
        { momentaryBlockDone (wL, wR); });
    walk (shortTerm, left, right, n, [this, wL, wR]
        { shortTermBlockDone (wL, wR); });
}

void LoudnessStatistics::momentaryBlockDone (double wL, double wR)
{
    auto& w = momentary;
    w.completed += 1.0;
    const bool windowFull = w.completed >= 4.0;
    double power = 0.0;

    if (windowFull)
    {
        // Slot 3 is read after block 4 and holds blocks 1 to 4; slot 0, emptied after block 1, is
        // read after block 5 and holds blocks 2 to 5. Silence gives a value of minus infinity,
        // which the absolute gate below rejects.
        power = wL * w.left[(size_t) w.slot] + wR * w.right[(size_t) w.slot];
        w.value = -0.691 + 10.0 * std::log10 (power);
    }

    // Slots are emptied in turn even while the window fills up; this staggers them by one block
    // each.
    w.left[(size_t) w.slot] = 0.0;
    w.right[(size_t) w.slot] = 0.0;
    w.slot = (w.slot + 1) % w.slots;

    // Only a block that joined the lists may move the gate: after a window restart the newest
    // entry is an old block that has been counted already.
    if (! windowFull)
        return;

    blockPowers.push_back (power);
    blockLoudness.push_back (w.value);

    if (! (w.value > absoluteGateLufs))
        return; // the selection cannot change: the new block fails the absolute gate

    gatedSum += power;
    gatedCount += 1.0;
    // The gate lies 10 LU below the mean of the blocks above -70 LUFS: a mean power of 0.01 puts
    // it at -30.691.
    relativeThresholdLufs = 10.0 * std::log10 (gatedSum / gatedCount) - 0.691 - 10.0;

    double selectedSum = 0.0;
    double selectedCount = 0.0;
    // The whole list is checked again because the gate moves both ways, so an older block may drop
    // out or come back. Both lists grow together, so one index fits both.
    for (size_t i = 0; i < blockLoudness.size(); ++i)
    {
        if (blockLoudness[i] > absoluteGateLufs && blockLoudness[i] > relativeThresholdLufs)
        {
            selectedSum += blockPowers[i];
            selectedCount += 1.0;
        }
    }

    if (selectedCount > 0.0)
        integratedLufs = -0.691 + 10.0 * std::log10 (selectedSum / selectedCount);
}

void LoudnessStatistics::shortTermBlockDone (double wL, double wR)
{
    auto& w = shortTerm;
    w.completed += 1.0;
    const bool windowFull = w.completed >= 30.0;

    if (windowFull)
        w.value = -0.691 + 10.0 * std::log10 (wL * w.left[(size_t) w.slot] + wR * w.right[(size_t) w.slot]);

    w.left[(size_t) w.slot] = 0.0;
    w.right[(size_t) w.slot] = 0.0;
    w.slot = (w.slot + 1) % w.slots;

    if (! windowFull)
        return;

    shortTermList.push_back (w.value);
    // A value of exactly -70 counts here, unlike in the momentary gate. computeLoudnessRange()
    // uses the same test, which the two need to agree.
    if (w.value >= absoluteGateLufs)
    {
        sortedKept.insert (std::upper_bound (sortedKept.begin(), sortedKept.end(), w.value), w.value);
        keptPowerSum += std::pow (10.0, w.value / 10.0);
    }

    loudnessRangeLu = rangeOfKeptValues();
}

double LoudnessStatistics::rangeOfKeptValues() const noexcept
{
    if (sortedKept.empty())
        return 0.0;

    // The powers were taken from LUFS values without the 0.691 offset, and the mean is turned back
    // the same way, so the offset plays no part.
    const double meanLufs = 10.0 * std::log10 (keptPowerSum / (double) sortedKept.size());
    // As the values are sorted, those that pass the relative gate are one run at the end. For -50,
    // -20 and -20 the mean is about -21.8 and the gate -41.8, so -50 is left out and n is 2.
    const auto first = std::lower_bound (sortedKept.begin(), sortedKept.end(), meanLufs - 20.0);
    const auto n = (size_t) (sortedKept.end() - first);
    if (n == 0)
        return 0.0;

    return percentileSpread (&*first, n);
}

double LoudnessStatistics::computeLoudnessRange (const std::vector<double>& values, double currentRangeLu)
{
    if (values.empty())
        return currentRangeLu;

    std::vector<double> kept;
    double powerSum = 0.0;
    for (const double v : values)
    {
        if (v >= absoluteGateLufs)
        {
            kept.push_back (v);
            powerSum += std::pow (10.0, v / 10.0);
        }
    }

    // Values that all fail the gate give 0, while an empty input list above keeps the caller's
    // figure.
    if (kept.empty())
        return 0.0;

    const double meanLufs = 10.0 * std::log10 (powerSum / (double) kept.size());
    std::vector<double> relative;
    for (const double v : kept)
        if (v >= meanLufs - 20.0)
            relative.push_back (v);

    if (relative.empty())
        return 0.0;

    // The input may be in any order, but percentileSpread() picks by position and needs ascending
    // values.
    std::sort (relative.begin(), relative.end());
    return percentileSpread (relative.data(), relative.size());
}
