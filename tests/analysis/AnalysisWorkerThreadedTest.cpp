// Also built alone with ThreadSanitizer (see cmake/SanitizedThreadTests.cmake): no framework code in here.
#include "analysis/AnalysisWorker.h"
#include "analysis/LoudnessTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

namespace
{
std::vector<float> loopOfSine (double peakDbfs, double fs)
{
    // One second of a 1 kHz sine: a whole number of periods, so it loops without a seam.
    const auto d = loudness_test::sineSegments ({ { peakDbfs, 1.0 } }, fs, 1000.0);
    return { d.begin(), d.end() };
}

// Plays a looped signal into the worker in blocks of varying size, by default at twice real time.
// Unless `paced` is off, a block waits while the ring is more than half full: on a busy machine
// the worker may get no time for longer than the ring lasts, and dropped blocks would break the
// sine the figures are checked against.
/** Returns the number of blocks pushed. */
int playInto (AnalysisWorker& worker, const std::vector<float>& loop, double fs, double seconds,
    std::atomic<bool>& stopEarly, double speed = 2.0, bool paced = true)
{
    const auto start = std::chrono::steady_clock::now();
    size_t position = 0;
    double pushedSeconds = 0.0;
    int blockIndex = 0;
    while (pushedSeconds < seconds && ! stopEarly.load())
    {
        const int block = 64 + 97 * (blockIndex++ % 11);
        const int m = (int) std::min ((size_t) block, loop.size() - position);
        worker.pushStereo (loop.data() + position, loop.data() + position, m);
        worker.getFigures(); // the audio thread reads the results after each push
        position = (position + (size_t) m) % loop.size();
        pushedSeconds += m / fs;

        const auto due = start + std::chrono::duration<double> (pushedSeconds / speed);
        std::this_thread::sleep_until (due);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (paced && worker.getQueuedFloats() > AnalysisWorker::ringCapacityFloats / 2 && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return blockIndex;
}

// Waits until the worker has taken what it can of the ring and its published figures satisfy
// `done`, with a bound no busy machine reaches; says whether they did.
template <typename Done>
bool settles (AnalysisWorker& worker, Done&& done)
{
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! (worker.getQueuedFloats() < 1024 && done (worker.getFigures())))
    {
        if (std::chrono::steady_clock::now() >= bound)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

bool near (double value, double target, double tolerance)
{
    return std::abs (value - target) <= tolerance;
}
} // namespace

TEST (AnalysisWorkerThreaded, WorkerDrainsAWriterThreadAndResetsWithoutRacing)
{
    const double fs = 48000.0;
    AnalysisWorker worker;
    worker.prepare (fs, 512);
    ASSERT_TRUE (worker.hasWorkerThread());

    const auto loop = loopOfSine (-23.0, fs);
    std::atomic<bool> stopEarly { false };
    std::atomic<bool> writerDone { false };
    std::thread writer ([&]
        {
        playInto (worker, loop, fs, 5.0, stopEarly);
        writerDone = true; });

    // The message thread resets the meter while audio and analysis run.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    worker.reset();
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    worker.reset();

    writer.join();
    // The worker catches up with what is left in the ring.
    EXPECT_TRUE (settles (worker, [] (const auto& f)
        { return near (f.momentaryLufs, -23.0, 0.1) && near (f.integratedLufs, -23.0, 0.1); }));

    const auto f = worker.getFigures();
    EXPECT_NEAR (f.momentaryLufs, -23.0, 0.1);
    EXPECT_NEAR (f.shortTermLufs, -23.0, 0.1);
    EXPECT_NEAR (f.integratedLufs, -23.0, 0.1);
    EXPECT_NEAR (f.truePeakLeftDb, -23.0, 0.1);
    EXPECT_LT (worker.getQueuedFloats(), 1024);

    worker.stop();
    EXPECT_FALSE (worker.hasWorkerThread());
}

TEST (AnalysisWorkerThreaded, StopAskedForOnTheAudioThreadEndsTheWorkerWithoutAJoin)
{
    const double fs = 48000.0;
    AnalysisWorker worker;
    worker.prepare (fs, 512);
    const auto loop = loopOfSine (-20.0, fs);

    std::atomic<bool> stopEarly { false };
    std::thread audio ([&]
        {
        playInto (worker, loop, fs, 1.0, stopEarly);
        worker.requestStop(); // as an engine reset on the audio thread would
        // Unpaced: a stopped worker no longer drains the ring, so pacing would only wait.
        playInto (worker, loop, fs, 0.2, stopEarly, 2.0, false); });
    audio.join();

    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (worker.hasWorkerThread() && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_FALSE (worker.hasWorkerThread());
    EXPECT_FALSE (worker.isRunning());
    const auto frozen = worker.getFigures();

    // prepare() on a control thread completes the stop and starts measuring afresh.
    worker.prepare (fs, 512);
    EXPECT_TRUE (worker.hasWorkerThread());
    EXPECT_EQ (worker.getFigures().integratedLufs, -60.0f);
    EXPECT_NE (frozen.integratedLufs, -60.0f);

    std::thread again ([&]
        { playInto (worker, loop, fs, 1.0, stopEarly); });
    again.join();
    EXPECT_TRUE (settles (worker, [] (const auto& f)
        { return near (f.integratedLufs, -20.0, 0.1); }));
    EXPECT_NEAR (worker.getFigures().integratedLufs, -20.0, 0.1);
}

// Guards against a re-activation from the audio thread joining and starting the worker thread,
// and against the running worker then measuring at the old rate or keeping the old audio: the
// preparation is handed to the worker, which restarts itself before its next pass.
TEST (AnalysisWorkerThreaded, PrepareWhileRunningRestartsOnTheWorkerThreadAtTheNewRate)
{
    AnalysisWorker worker;
    worker.prepare (48000.0, 512);
    ASSERT_EQ (worker.getThreadStarts(), 1);

    std::atomic<bool> stopEarly { false };
    const auto loud = loopOfSine (-14.0, 48000.0);
    const auto quiet = loopOfSine (-30.0, 96000.0);
    std::thread audio ([&]
        {
        playInto (worker, loud, 48000.0, 1.0, stopEarly);
        // Re-activated at another rate between two blocks, as a host does from this thread.
        worker.prepare (96000.0, 256);
        playInto (worker, quiet, 96000.0, 1.5, stopEarly); });
    audio.join();

    EXPECT_TRUE (settles (worker, [] (const auto& f)
        { return near (f.momentaryLufs, -30.0, 0.1) && near (f.integratedLufs, -30.0, 0.1); }));

    EXPECT_EQ (worker.getThreadStarts(), 1);
    EXPECT_TRUE (worker.hasWorkerThread());
    const auto f = worker.getFigures();
    EXPECT_NEAR (f.momentaryLufs, -30.0, 0.1); // a wrong rate would move the K-weighting
    EXPECT_NEAR (f.integratedLufs, -30.0, 0.1); // nothing of the earlier -14

    worker.stop();
    EXPECT_FALSE (worker.hasWorkerThread());
    worker.prepare (48000.0, 512); // after a stop the next preparation starts a thread again
    EXPECT_EQ (worker.getThreadStarts(), 2);
}

// Guards against a worker that takes one slice per pass falling behind fast audio: at 384 kHz
// that is more than the ring can absorb, and whole blocks would be dropped.
TEST (AnalysisWorkerThreaded, KeepsUpWithAudioAt384k)
{
    const double fs = 384000.0;
    AnalysisWorker worker;
    worker.prepare (fs, 512);
    const auto loop = loopOfSine (-23.0, fs);

    std::atomic<bool> stopEarly { false };
    int blocks = 0;
    std::thread audio ([&]
        { blocks = playInto (worker, loop, fs, 1.5, stopEarly, 1.0, false); });
    audio.join();
    settles (worker, [] (const auto& f)
        { return near (f.momentaryLufs, -23.0, 0.1); });

    // The ring holds 125 ms at this rate: a loaded machine that keeps the worker waiting longer
    // drops a few blocks, while one slice per pass dropped about a third of them.
    EXPECT_LT (worker.getDroppedBlocks(), blocks / 20) << "of " << blocks;
    EXPECT_NEAR (worker.getFigures().momentaryLufs, -23.0, 0.1);
}

// Guards against reset() returning while the worker still publishes the old figures: the worker
// cleared the request before it carried the reset out, and the waiting caller went on at once.
TEST (AnalysisWorkerThreaded, ResetReturnsOnlyOnceTheStartFiguresArePublished)
{
    const double fs = 48000.0;
    AnalysisWorker worker;
    worker.prepare (fs, 512);
    const auto loop = loopOfSine (-12.0, fs);

    int stale = 0;
    for (int round = 0; round < 80; ++round)
    {
        // Half a second of the sine, then wait until the worker has measured it.
        for (size_t position = 0; position < loop.size() / 2; position += 512)
            worker.pushStereo (loop.data() + position, loop.data() + position, 512);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (worker.getFigures().truePeakLeftDb < -20.0f && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_GT (worker.getFigures().truePeakLeftDb, -20.0f) << "round " << round;

        worker.reset();
        stale += worker.getFigures().truePeakLeftDb > -99.0f ? 1 : 0;
    }
    EXPECT_EQ (stale, 0) << "resets that returned before the start figures were published";
}
