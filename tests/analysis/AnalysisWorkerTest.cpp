#include "analysis/AnalysisWorker.h"
#include "analysis/LoudnessTestSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace
{
std::vector<float> stereoSine (double peakDbfs, double seconds, double fs)
{
    const auto d = loudness_test::sineSegments ({ { peakDbfs, seconds } }, fs, 997.0);
    return { d.begin(), d.end() };
}

void pushInBlocks (AnalysisWorker& worker, const std::vector<float>& signal, int block)
{
    for (size_t done = 0; done < signal.size(); done += (size_t) block)
    {
        const int m = (int) std::min ((size_t) block, signal.size() - done);
        worker.pushStereo (signal.data() + done, signal.data() + done, m);
    }
}

void drain (AnalysisWorker& worker)
{
    while (worker.process())
    {
    }
}

void expectInitialFigures (const LoudnessFigures& f)
{
    EXPECT_EQ (f.momentaryLufs, -60.0f);
    EXPECT_EQ (f.shortTermLufs, -60.0f);
    EXPECT_EQ (f.integratedLufs, -60.0f);
    EXPECT_EQ (f.loudnessRangeLu, 0.0f);
    EXPECT_EQ (f.truePeakLeftDb, -100.0f);
    EXPECT_EQ (f.truePeakRightDb, -100.0f);
}
} // namespace

TEST (AnalysisWorker, RingDropsWholeBlocksThatDoNotFit)
{
    AnalysisWorker worker;
    worker.prepare (48000.0, 512, AnalysisWorker::Threading::callerDrives);
    const std::vector<float> big (48000, 0.25f);

    // 48000 frames need 96000 floats; the ring holds 95999.
    worker.pushStereo (big.data(), big.data(), 48000);
    EXPECT_EQ (worker.getQueuedFloats(), 0);
    EXPECT_EQ (worker.getDroppedBlocks(), 1);

    worker.pushStereo (big.data(), big.data(), 47999);
    EXPECT_EQ (worker.getQueuedFloats(), 95998);
    worker.pushStereo (big.data(), big.data(), 1); // one float of room is not a frame
    EXPECT_EQ (worker.getQueuedFloats(), 95998);

    // After a slice is taken, a block wraps round the end of the ring intact.
    ASSERT_TRUE (worker.process());
    worker.pushStereo (big.data(), big.data(), 512);
    EXPECT_EQ (worker.getQueuedFloats(), 95998);
}

TEST (AnalysisWorker, SlicesOfFiveHundredTwelveFrames)
{
    AnalysisWorker worker;
    worker.prepare (48000.0, 512, AnalysisWorker::Threading::callerDrives);
    expectInitialFigures (worker.getFigures());

    const std::vector<float> block (600, 0.5f);
    worker.pushStereo (block.data(), block.data(), 511); // 1022 floats
    EXPECT_FALSE (worker.process());
    EXPECT_EQ (worker.getQueuedFloats(), 1022);

    worker.pushStereo (block.data(), block.data(), 1); // 1024 floats
    EXPECT_TRUE (worker.process());
    EXPECT_EQ (worker.getQueuedFloats(), 0);

    worker.pushStereo (block.data(), block.data(), 600);
    EXPECT_TRUE (worker.process());
    EXPECT_EQ (worker.getQueuedFloats(), 176);
    EXPECT_FALSE (worker.process());

    // Three blocks of 100 ms are not a window yet: loudness keeps its floor, the true peak shows.
    const auto f = worker.getFigures();
    EXPECT_EQ (f.momentaryLufs, -100.0f);
    EXPECT_NEAR (f.truePeakLeftDb, 20.0 * std::log10 (0.5), 0.5);
    EXPECT_EQ (f.truePeakLeftDb, f.truePeakRightDb);
}

TEST (AnalysisWorker, MeasuresTheFullFigures)
{
    const double fs = 48000.0;
    AnalysisWorker worker;
    worker.prepare (fs, 480, AnalysisWorker::Threading::callerDrives);

    const auto sine = stereoSine (-18.0, 4.0, fs);
    for (size_t done = 0; done < sine.size(); done += 48000)
    {
        const std::vector<float> second (sine.begin() + (long) done, sine.begin() + (long) done + 48000);
        pushInBlocks (worker, second, 480);
        drain (worker);
    }

    const auto f = worker.getFigures();
    EXPECT_NEAR (f.momentaryLufs, -18.0, 0.1);
    EXPECT_NEAR (f.shortTermLufs, -18.0, 0.1);
    EXPECT_NEAR (f.integratedLufs, -18.0, 0.1);
    EXPECT_NEAR (f.loudnessRangeLu, 0.0, 0.1);
    EXPECT_NEAR (f.truePeakLeftDb, -18.0, 0.1);
    EXPECT_EQ (f.truePeakRightDb, f.truePeakLeftDb);
}

// Guards against non-finite results reaching the readings: silence has a true peak of minus
// infinity and must publish the floor.
TEST (AnalysisWorker, NonFiniteFiguresPublishTheFloor)
{
    AnalysisWorker worker;
    worker.prepare (48000.0, 512, AnalysisWorker::Threading::callerDrives);
    const std::vector<float> silence (48000, 0.0f);
    pushInBlocks (worker, silence, 512);
    drain (worker);

    const auto f = worker.getFigures();
    EXPECT_EQ (f.momentaryLufs, -100.0f);
    EXPECT_EQ (f.shortTermLufs, -100.0f);
    EXPECT_EQ (f.integratedLufs, -100.0f);
    EXPECT_EQ (f.loudnessRangeLu, 0.0f);
    EXPECT_EQ (f.truePeakLeftDb, -100.0f);
    EXPECT_EQ (f.truePeakRightDb, -100.0f);

    // Non-finite samples count as silence and do not spoil what follows.
    std::vector<float> spoilt (4800, std::numeric_limits<float>::quiet_NaN());
    pushInBlocks (worker, spoilt, 480);
    pushInBlocks (worker, stereoSine (-18.0, 1.0, 48000.0), 480);
    drain (worker);
    EXPECT_NEAR (worker.getFigures().momentaryLufs, -18.0, 0.1);
}

TEST (AnalysisWorker, StopFreezesTheResultsAndPrepareStartsAfresh)
{
    const double fs = 48000.0;
    AnalysisWorker worker;
    worker.prepare (fs, 512, AnalysisWorker::Threading::callerDrives);
    pushInBlocks (worker, stereoSine (-18.0, 1.0, fs), 512);
    drain (worker);
    const auto before = worker.getFigures();
    ASSERT_NEAR (before.momentaryLufs, -18.0, 0.1);

    worker.stop();
    EXPECT_FALSE (worker.isRunning());
    pushInBlocks (worker, stereoSine (-30.0, 1.0, fs), 512);
    EXPECT_GT (worker.getQueuedFloats(), 0); // pushes still fill the ring
    EXPECT_FALSE (worker.process());
    EXPECT_EQ (worker.getFigures().momentaryLufs, before.momentaryLufs);

    worker.prepare (fs, 512, AnalysisWorker::Threading::callerDrives);
    EXPECT_EQ (worker.getQueuedFloats(), 0);
    expectInitialFigures (worker.getFigures());
    pushInBlocks (worker, stereoSine (-30.0, 1.0, fs), 512);
    drain (worker);
    EXPECT_NEAR (worker.getFigures().integratedLufs, -30.0, 0.1); // nothing of the earlier -18
}

TEST (AnalysisWorker, ResetRestartsTheWholeMeasurement)
{
    const double fs = 48000.0;
    AnalysisWorker worker;
    worker.prepare (fs, 512, AnalysisWorker::Threading::callerDrives);
    pushInBlocks (worker, stereoSine (-14.0, 2.0, fs), 512);
    drain (worker);
    ASSERT_NEAR (worker.getFigures().integratedLufs, -14.0, 0.1);

    pushInBlocks (worker, stereoSine (-14.0, 0.2, fs), 512); // queued audio is dropped by the reset
    worker.reset();
    EXPECT_EQ (worker.getQueuedFloats(), 0);
    expectInitialFigures (worker.getFigures());

    pushInBlocks (worker, stereoSine (-30.0, 1.0, fs), 512);
    drain (worker);
    EXPECT_NEAR (worker.getFigures().integratedLufs, -30.0, 0.1);

    // The non-blocking form is taken by the next pass.
    worker.requestReset();
    EXPECT_FALSE (worker.process());
    expectInitialFigures (worker.getFigures());
}

// Guards against the true-peak interpolator keeping the previous run's samples across a
// re-prepare: the first slice of silence after it read 0 dBTP.
TEST (AnalysisWorker, SilenceAfterAReprepareReadsTheFloor)
{
    struct Case
    {
        const char* name;
        std::vector<double> ratesBetween; // further preparations between the loud and the silent run
    };
    const Case cases[] = {
        { "same rate", {} },
        { "another band and back", { 96000.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double fs = 48000.0;
        AnalysisWorker worker;
        worker.prepare (fs, 512, AnalysisWorker::Threading::callerDrives);
        pushInBlocks (worker, stereoSine (0.0, 0.1, fs), 512);
        drain (worker);
        ASSERT_GT (worker.getFigures().truePeakLeftDb, -1.0f);

        for (const auto rate : c.ratesBetween)
            worker.prepare (rate, 512, AnalysisWorker::Threading::callerDrives);
        worker.prepare (fs, 512, AnalysisWorker::Threading::callerDrives);

        const std::vector<float> silence (512, 0.0f);
        worker.pushStereo (silence.data(), silence.data(), 512);
        ASSERT_TRUE (worker.process());
        EXPECT_EQ (worker.getFigures().truePeakLeftDb, AnalysisWorker::floorDb);
        EXPECT_EQ (worker.getFigures().truePeakRightDb, AnalysisWorker::floorDb);
    }
}

// Guards against a host rate that is not a number or not positive leaving the meter reading nothing.
TEST (AnalysisWorker, AnUnusableRateMeasuresAtTheCommonRate)
{
    for (const double rate : { std::numeric_limits<double>::quiet_NaN(), 0.0, -44100.0 })
    {
        AnalysisWorker worker;
        worker.prepare (rate, 512, AnalysisWorker::Threading::callerDrives);
        pushInBlocks (worker, stereoSine (-18.0, 1.0, 48000.0), 512);
        drain (worker);
        EXPECT_NEAR (worker.getFigures().momentaryLufs, -18.0, 0.1) << rate;
    }
}
