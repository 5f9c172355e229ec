/*
 * Turns raw meter records into the decibel figures that MeterSmoother later smooths. Two kinds of
 * state run side by side: extremes that beginPass clears, and ring windows whose running sums
 * carry over from pass to pass. After prepare has sized the windows, each pass calls beginPass,
 * then addRecord per record, then getTargets, which converts to decibels without changing any
 * state. The six windows share one write position, so they advance together.
 */
#include "analysis/MeterWindowAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float floorDb = MeterBlock::floorDb;

// Non-finite samples would poison the running sums for good, so they count as silence.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

float meanToDb (double x) noexcept
{
    return x > 1.0e-6 ? (float) (20.0 * std::log10 (x)) : floorDb;
}

void slide (std::vector<float>& window, int position, float value, double& sum, bool squared) noexcept
{
    // The slot about to be overwritten holds the oldest record, so its share must leave the sum
    // first. A float squared in double is exact, so the amount removed equals the amount once
    // added.
    const double old = window[(size_t) position];
    sum -= squared ? old * old : old;
    window[(size_t) position] = value;
    sum += squared ? (double) value * value : (double) value;
}
} // namespace

int MeterWindowAnalyser::windowLengthFor (double sampleRate) noexcept
{
    const auto rate = std::isfinite (sampleRate) ? std::max (sampleRate, 1.0) : 1.0;
    // A rate of 48000 gives 14400 records; the cap on the rate limits the window to 3,000,000.
    const auto n = (int) std::lround (std::min (rate, 1.0e7) * 0.3);
    return n < 2 ? 1 : n;
}

float MeterWindowAnalyser::peakDb (float sample) noexcept
{
    const auto x = std::abs (finiteOr (sample, 0.0f));
    return x == 0.0f ? floorDb : std::max (20.0f * std::log10 (x), floorDb);
}

float MeterWindowAnalyser::gainReductionDb (float gain) noexcept
{
    const auto g = std::min (finiteOr (gain, 1.0f), 1.0f);
    if (g <= 0.0f)
        return 100.0f;
    // A gain of 0.5 gives about 6.02 dB; tiny positive gains stop at 100.
    return -std::max (20.0f * std::log10 (g), floorDb);
}

void MeterWindowAnalyser::prepare (int length)
{
    // At least one slot, because addRecord takes the position modulo this length.
    windowLength = std::max (1, length);
    for (auto* w : { &inputLeft, &inputRight, &outputLeft, &outputRight })
        w->assign ((size_t) windowLength, 0.0f);
    gainLeft.assign ((size_t) windowLength, 1.0f);
    gainRight.assign ((size_t) windowLength, 1.0f);

    sumInputLeft = sumInputRight = sumOutputLeft = sumOutputRight = 0.0;
    // Each sum must match its window's contents: unity gains add up to the window length, which
    // gives a mean of 1.
    sumGainLeft = sumGainRight = (double) windowLength;
    position = 0;
    beginPass();
}

void MeterWindowAnalyser::beginPass() noexcept
{
    std::fill (std::begin (passMagnitudes), std::end (passMagnitudes), 0.0f);
    std::fill (std::begin (passGains), std::end (passGains), 1.0f);
}

void MeterWindowAnalyser::addRecord (const MeterRecord& r) noexcept
{
    if (windowLength < 1)
        return;

    const float levels[4] = { finiteOr (r.inputLeft, 0.0f),
        finiteOr (r.inputRight, 0.0f),
        finiteOr (r.outputLeft, 0.0f),
        finiteOr (r.outputRight, 0.0f) };

    // Both conversions are monotonic, so the dB of the extreme is the extreme of the dB.
    for (int i = 0; i < 4; ++i)
        passMagnitudes[i] = std::max (passMagnitudes[i], std::abs (levels[i]));

    passGains[0] = std::min (passGains[0], finiteOr (r.gainLeft, 1.0f));
    passGains[1] = std::min (passGains[1], finiteOr (r.gainRight, 1.0f));

    slide (inputLeft, position, levels[0], sumInputLeft, true);
    slide (inputRight, position, levels[1], sumInputRight, true);
    slide (outputLeft, position, levels[2], sumOutputLeft, true);
    slide (outputRight, position, levels[3], sumOutputRight, true);
    slide (gainLeft, position, std::clamp (finiteOr (r.gainLeft, 1.0f), 0.0f, 1.0f), sumGainLeft, false);
    slide (gainRight, position, std::clamp (finiteOr (r.gainRight, 1.0f), 0.0f, 1.0f), sumGainRight, false);

    position = (position + 1) % windowLength;
}

MeterLevels MeterWindowAnalyser::getTargets() const noexcept
{
    // Repeated subtraction can leave a sum slightly below zero, so both lambdas raise it to 0
    // before the square root or logarithm.
    const auto n = (double) std::max (1, windowLength);
    const auto rmsDb = [n] (double sum)
    { return meanToDb (std::sqrt (std::max (sum, 0.0) / n)); };
    // Reduction in dB of the mean gain; the 1e-6 keeps a window of zero gain at 100 dB.
    const auto meanReductionDb = [n] (double sum)
    { return std::clamp (-meanToDb (std::max (sum, 0.0) / n + 1.0e-6), 0.0f, 100.0f); };

    // max() with 0 keeps a pass without reduction at +0 rather than -0.
    const auto reduction = [this] (int i)
    { return std::max (0.0f, gainReductionDb (passGains[i])); };

    // The order matters: MeterSmoother picks each figure's ballistics by its index.
    return { peakDb (passMagnitudes[0]),
        peakDb (passMagnitudes[1]),
        rmsDb (sumInputLeft),
        rmsDb (sumInputRight),
        peakDb (passMagnitudes[2]),
        peakDb (passMagnitudes[3]),
        rmsDb (sumOutputLeft),
        rmsDb (sumOutputRight),
        reduction (0),
        reduction (1),
        meanReductionDb (sumGainLeft),
        meanReductionDb (sumGainRight) };
}
