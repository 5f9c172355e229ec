#include "analysis/PolarProcessingThread.h"

#include "analysis/MeterWindowAnalyser.h"
#include "analysis/ThreadStopping.h"

#include <cmath>
#include <vector>

namespace YSRAVisualization
{
namespace
{
    float rmsDb (double sum, int n) noexcept
    {
        const auto x = std::sqrt (std::max (sum, 0.0) / (double) n);
        return x > 1.0e-6 ? (float) (20.0 * std::log10 (x)) : -100.0f;
    }

    float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    void recomputeSums (const std::vector<float>& lefts, const std::vector<float>& rights, double& sumLL, double& sumRR, double& sumLR) noexcept
    {
        sumLL = sumRR = sumLR = 0.0;
        for (size_t k = 0; k < lefts.size(); ++k)
        {
            const double l = lefts[k], r = rights[k];
            sumLL += l * l;
            sumRR += r * r;
            sumLR += l * r;
        }
    }
} // namespace

PolarProcessingThread::PolarProcessingThread (PolarSampleRing& r, PolarFigures& f)
    : juce::Thread ("PolarProcessing")
    , ring (r)
    , figures (f)
{
}

PolarProcessingThread::~PolarProcessingThread()
{
    stop();
}

void PolarProcessingThread::start()
{
    if (isThreadRunning())
        return;

    // Attached before the thread runs, so no pair pushed after start() is missed.
    ring.attachReader (readerSlot);
    startThread();
}

void PolarProcessingThread::setShown (bool shouldPublish)
{
    shown.store (shouldPublish, std::memory_order_release);
    if (shouldPublish)
        notify();
}

bool PolarProcessingThread::stop()
{
    const bool inTime = stopAndJoin (*this, stopTimeoutMs);
    // A slot nobody drains must not hold the audio thread's pushes back.
    ring.detachReader (readerSlot);
    return inTime;
}

void PolarProcessingThread::run()
{
    int n = 0;
    int position = 0;
    std::vector<float> lefts, rights;
    double sumLL = 0, sumRR = 0, sumLR = 0;

    while (! threadShouldExit())
    {
        if (! shown.load (std::memory_order_acquire))
        {
            // Nobody looks: sleep until setShown or a stop wakes the thread.
            wait (-1);
            continue;
        }

        const auto wanted = MeterWindowAnalyser::windowLengthFor (getSampleRate());
        if (wanted != n)
        {
            n = wanted;
            lefts.assign ((size_t) n, 0.0f);
            rights.assign ((size_t) n, 0.0f);
            sumLL = sumRR = sumLR = 0.0;
            position = 0;
        }

        if (ring.getNumReady (readerSlot) < 1)
        {
            wait (idleWaitMs);
            continue;
        }

        PolarSample sample;
        int taken = 0;
        uint64_t lastCounter = 0;

        // Everything that waits (one ring's worth at most, so a pass always ends): a fixed share
        // per pass falls behind at high rates until the ring drops pairs.
        while (taken < PolarSampleRing::capacity && ring.read (readerSlot, sample))
        {
            const double l = finiteOrZero (sample.left), r = finiteOrZero (sample.right);
            const double oldL = lefts[(size_t) position], oldR = rights[(size_t) position];
            sumLL += l * l - oldL * oldL;
            sumRR += r * r - oldR * oldR;
            sumLR += l * r - oldL * oldR;
            lefts[(size_t) position] = (float) l;
            rights[(size_t) position] = (float) r;
            position = (position + 1) % n;
            // The running sums gather rounding with every replacement (silence after noise
            // read -1): once per turn of the window they are taken afresh from the histories.
            if (position == 0)
                recomputeSums (lefts, rights, sumLL, sumRR, sumLR);
            lastCounter = sample.counter;
            ++taken;
        }

        const auto denominator = std::sqrt (std::max (sumLL, 0.0) * std::max (sumRR, 0.0));
        const auto correlation = denominator > 1.0e-12 ? juce::jlimit (-1.0, 1.0, sumLR / denominator) : 0.0;

        figures.rmsLeftDb.store (rmsDb (sumLL, n), std::memory_order_relaxed);
        figures.rmsRightDb.store (rmsDb (sumRR, n), std::memory_order_relaxed);
        figures.correlation.store ((float) correlation, std::memory_order_relaxed);
        figures.lastCounter.store (lastCounter, std::memory_order_relaxed);
        figures.pairsRead.fetch_add (taken, std::memory_order_relaxed);
        figures.fresh.store (true, std::memory_order_release);

        wait (publishIntervalMs);
    }
}
} // namespace YSRAVisualization
