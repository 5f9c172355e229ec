#include "support/AudioRunHelpers.h"

#include "AdaptiveEvaluationSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MessagePump.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/windows/GraphWindows.h"

#include <thread>

using namespace AudioRun;

TEST (AudioThreadAllocation, ProcessBlockAllocatesNothingAfterPrepare)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int resetLevel; // raised before the counted blocks; 0 for none
        bool displayOpen = false;
    };
    const Case cases[] = {
        { "YSRA PASS1", { { "typeLimiter1Slot1", 0.0f } }, 0 },
        { "YSRA PASS1 with the display open", { { "typeLimiter1Slot1", 0.0f } }, 0, true },
        { "YSRA PASS1 multiband", { { "typeLimiter1Slot1", 0.0f }, { "tone", 1.0f } }, 0 },
        { "SIMPLE full band", { { "typeLimiter1Slot1", 1.0f } }, 0 },
        { "SIMPLE multiband", { { "typeLimiter1Slot1", 1.0f }, { "tone", 1.0f } }, 0 },
        { "ENHANCED multiband", { { "typeLimiter1Slot1", 3.0f }, { "tone", 1.0f } }, 0 },
        { "SIMPLE with limiter 2 and safety", { { "typeLimiter1Slot1", 1.0f }, { "enabledSimpleLimiter2Slot1", 1.0f }, { "safety_enabled", 1.0f } }, 0 },
        { "STANDARD full band", { { "typeLimiter1Slot1", 2.0f } }, 0 },
        { "STANDARD full band, linked", { { "typeLimiter1Slot1", 2.0f }, { "ch_link", 0.7f } }, 0 },
        { "ENHANCED full band", { { "typeLimiter1Slot1", 3.0f } }, 0 },
        { "ENHANCED full band, linked", { { "typeLimiter1Slot1", 3.0f }, { "ch_link", 0.7f } }, 0 },
        { "SIMPLE full band, linked with a knee", { { "typeLimiter1Slot1", 1.0f }, { "ch_link", 0.7f }, { "kneeWidthSimpleLimiter1Slot1", 6.0f } }, 0 },
        { "STANDARD multiband", { { "typeLimiter1Slot1", 2.0f }, { "tone", 1.0f } }, 0 },
        { "ENHANCED with output leveling", { { "typeLimiter1Slot1", 3.0f }, { "outputLevelingEnabled", 1.0f }, { "softSafetyAlgorithm", 1.0f } }, 0 },
        { "timing figures", { { "nav4_button", 1.0f } }, 0 },
        { "bypass", { { "bypass", 1.0f } }, 0 },
        { "minimal reset", {}, 1 },
        { "medium reset", {}, 2 },
        { "full reset", {}, 3 },
        { "full reset of STANDARD multiband with limiter 2",
            { { "typeLimiter1Slot1", 2.0f }, { "tone", 1.0f }, { "enabledSimpleLimiter2Slot1", 1.0f }, { "ysraMaxFilterBufferLength", 512.0f } }, 3 },
    };

    struct Counts
    {
        const char* name;
        std::size_t allocations, locks;
    };
    std::vector<Counts> counts;

    const auto in = noise (4096, 1.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = std::make_unique<YSRALimiterAudioProcessor>();
        p->prepareToPlay (48000.0, 512);
        for (const auto& [id, value] : c.settings)
            setPlain (*p, id, value);
        if (c.resetLevel > 0)
            p->getResetRequest().raise (c.resetLevel, false);
        std::optional<YSRALimiterAudioProcessor::DisplayConsumer> display;
        if (c.displayOpen)
            display.emplace (*p);

        juce::AudioBuffer<float> block, large;
        block.setSize (2, 512);
        large.setSize (2, 2048);
        juce::MidiBuffer midi;
        std::size_t allocations = 0, locks = 0;
        auto process = [&] (juce::AudioBuffer<float>& buffer, bool hostBypassed = false)
        {
            // Only the processor's own calls: the framework's parameter listeners lock.
            ScopedLockCounter lockCounter;
            if (hostBypassed)
                p->processBlockBypassed (buffer, midi);
            else
                p->processBlock (buffer, midi);
            locks += lockCounter.count();
        };
        {
            ScopedAllocationCounter counter;
            // Hosts send empty blocks (parameter flushes), single frames and odd sizes
            // (automation splits, loop ends) between full ones, and automate as they go.
            const int sizes[] = { 512, 0, 512, 1, 512, 37, 511, 0, 1, 512, 300, 212, 512 };
            int start = 0, index = 0;
            for (const auto n : sizes)
            {
                block.setSize (2, n, false, false, true);
                block.copyFrom (0, 0, in.left.data() + start, n);
                block.copyFrom (1, 0, in.right.data() + start, n);
                process (block);
                start = (start + n) % (in.size() - 512);
                if (++index % 3 == 0)
                    setPlain (*p, "threshold", -3.0f * (float) (index % 5));
                // A drive or input gain change cuts the next blocks where it leaves the delay.
                if (index % 2 == 0)
                    setPlain (*p, "drive", 6.0f * (float) (index % 3));
                if (index == 4 || index == 9)
                    setPlain (*p, "input", index == 4 ? 4.0f : -2.0f);
                if (index == 6)
                    setPlain (*p, "windowWidth", 900.0f);
                // A type switch while playing carries the newest input across its reset.
                if (index == 7)
                {
                    auto* type = p->getParameters().getParameter ("typeLimiter1Slot1");
                    type->setValueNotifyingHost (type->getValue() < 0.5f ? 1.0f : 0.0f);
                }
            }
            // A block larger than announced is cut into pieces, not grown into.
            large.copyFrom (0, 0, in.left.data(), 2048);
            large.copyFrom (1, 0, in.right.data(), 2048);
            process (large);
            process (large, true);
            allocations = counter.count();
        }
        counts.push_back ({ c.name, allocations, locks });
        EXPECT_FALSE (p->getResetRequest().isPending());
    }

    SKIP_UNLESS_COUNTERS_AVAILABLE();
    for (const auto& c : counts)
    {
        EXPECT_EQ (c.allocations, 0u) << c.name;
        EXPECT_EQ (c.locks, 0u) << c.name;
    }
}

// Guards against the audio thread posting to the message thread, which takes the message
// queue's lock (and may grow it): a latency change found by the engine pass and a curve
// point automated on the audio thread are flags that the message thread picks up.
TEST (AudioThreadAllocation, LatencyChangesAndCurveRefitsPostNothingFromTheAudioThread)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (p->getReportedLatencySamples(), 33);

    const auto in = noise (512, 0.5f);
    juce::AudioBuffer<float> block;
    block.setSize (2, 512);
    juce::MidiBuffer midi;
    setPlain (*p, "typeLimiter1Slot1", 1.0f); // SIMPLE: 14 samples
    const juce::String curvePoint ("simplePoint3Drive"); // the host's id, made before the block

    std::size_t locks = 0, allocations = 0;
    {
        ScopedLockCounter lockCounter;
        ScopedAllocationCounter allocationCounter;
        block.copyFrom (0, 0, in.left.data(), 512);
        block.copyFrom (1, 0, in.right.data(), 512);
        p->processBlock (block, midi);
        // What the parameter listener does when the host automates a curve point.
        p->parameterChanged (curvePoint, 9.5f);
        locks = lockCounter.count();
        allocations = allocationCounter.count();
    }

    // The message thread picks both up.
    const auto& points = p->getEngine().driveReductionCurves[1].getPoints();
    auto refitted = [&points]
    {
        return std::any_of (points.begin(), points.end(), [] (const auto& point)
            { return point.driveDb == 9.5f; });
    };
    TestHelpers::pumpMessagesUntil ([&]
        { return p->getReportedLatencySamples() == 14 && refitted(); });
    EXPECT_EQ (p->getReportedLatencySamples(), 14);
    EXPECT_TRUE (refitted());

    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (allocations, 0u);
}

// Guards the adaptive drive's audio-thread work: shadows running on their block copies, lane
// hand-overs, input-leveling and full resets while they run, leveling switched by automation.
TEST (AudioThreadAllocation, ShadowsAndTheirHandOversAllocateNothing)
{
    for (const auto mode : { 0, 1 })
    {
        SCOPED_TRACE (mode == 0 ? "single lane" : "three lanes");
        AdaptiveTest::LevelingRun run (mode);
        auto& p = *run.p;
        juce::AudioBuffer<float> block (2, 512);
        std::size_t allocations = 0, locks = 0;
        std::set<int> phases;
        const int sizes[] = { 512, 512, 1, 512, 37, 0, 511, 300, 212 };

        for (int b = 0; b < 3000; ++b)
        {
            const auto n = sizes[b % 9];
            block.setSize (2, n, false, false, true);
            run.noise.fill (block);
            if (b == 1200)
                p.requestInputLevelingReset();
            if (b == 1800)
                p.getResetRequest().raise (3, false);
            {
                ScopedAllocationCounter counter;
                ScopedLockCounter lockCounter;
                p.processBlock (block, run.midi);
                allocations += counter.count();
                locks += lockCounter.count();
                if (b == 2400)
                    setPlain (p, "inputLevelingEnabled", 0.0f);
                if (b == 2500)
                    setPlain (p, "inputLevelingEnabled", 1.0f);
            }
            phases.insert (p.adaptivePhase.load());
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
        EXPECT_GT (p.getShadowProcessor (0)->runCounter.load(), 2u) << "runs restarted after the resets";
        if (mode == 1)
            EXPECT_TRUE (phases.count (2) == 1 && phases.count (3) == 1) << "lanes B and C ran";
    }
}

// Guards against the spectrum views' parameter listeners doing more than atomic stores when a
// host automates their settings on the audio thread, and against open views costing it anything.
TEST (AudioThreadAllocation, OpenSpectrumViewsAndTheirAutomationCostTheAudioThreadNothing)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    GraphPanel column (p->getParameters(), *p, {}, GraphLayout::PanelMode::full);
    column.setSize (600, 400);
    ASSERT_TRUE (column.hostGraphTile (GraphKind::spectrum));
    auto* window = p->openFFTWindow();
    ASSERT_NE (window, nullptr);
    auto& tileView = dynamic_cast<HostedSpectrum&> (*column.findTile (GraphKind::spectrum)->getContent()).getSpectrumContainer().getAnalyser();
    auto& windowView = dynamic_cast<HostedSpectrum&> (*window->getGraph()).getSpectrumContainer().getAnalyser();
    column.tickTiles();
    window->tick();

    const auto in = noise (4096, 0.5f);
    std::size_t processAllocations = 0, processLocks = 0, listenerAllocations = 0, listenerLocks = 0;
    std::thread audio ([&]
        {
            juce::AudioBuffer<float> block (2, 512);
            juce::MidiBuffer midi;
            // The tree hands over ids it already holds.
            const juce::String ids[] = { "fft_averaging", "fft_attack", "fft_release" };
            for (int i = 0; i < 40; ++i)
            {
                block.copyFrom (0, 0, in.left.data() + (i % 7) * 512, 512);
                block.copyFrom (1, 0, in.right.data() + (i % 7) * 512, 512);
                {
                    ScopedAllocationCounter allocations;
                    ScopedLockCounter locks;
                    p->processBlock (block, midi);
                    processAllocations += allocations.count();
                    processLocks += locks.count();
                }
                {
                    // What the parameter tree calls on this thread for an automated setting.
                    ScopedAllocationCounter allocations;
                    ScopedLockCounter locks;
                    for (auto* view : { &tileView, &windowView })
                        for (const auto& id : ids)
                            view->parameterChanged (id, (float) (i % 8));
                    listenerAllocations += allocations.count();
                    listenerLocks += locks.count();
                }
            } });
    audio.join();

    // The last automated option, 39 % 8 = 7, reaches the showing window on the message thread.
    const auto expected = SpectrumAnalysis::coefficientFor (FFTComponent::attackSeconds (7));
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return windowView.getAnalysis().getAttackCoefficient() == expected; },
        3000));

    p->closeFFTWindow();
    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (processAllocations, 0u);
    EXPECT_EQ (processLocks, 0u);
    EXPECT_EQ (listenerAllocations, 0u);
    EXPECT_EQ (listenerLocks, 0u);
}

// Guards against the stereo-field displays reaching into the audio thread: with every stereo
// view open (three tiles and three windows) processing still allocates nothing and locks nothing.
TEST (AudioThreadAllocation, EveryStereoViewOpenCostsTheAudioThreadNoAllocationOrLock)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->getParameters().state.setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    storeGraphLayoutInState (p->getParameters(), GraphLayout::PanelMode::full,
        "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"vectorscope\" region=\"column\"/>"
        "<Graph kind=\"polar_sample\" region=\"column\"/><Graph kind=\"polar_level\" region=\"column\"/></GraphLayout>");
    p->prepareToPlay (192000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    auto* vectorscope = p->openVectorscopeWindow();
    auto* polarSample = p->openPolarSampleWindow();
    auto* polarLevel = p->openPolarLevelWindow();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (p->hasDisplayConsumer());

    const auto in = noise (4096, 1.2f);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    std::size_t allocations = 0, locks = 0;
    const int sizes[] = { 512, 0, 1, 512, 37, 511, 512, 300 };
    int start = 0;
    int pairsTaken = 0;
    // Twenty rounds once the views have started taking pairs (the rings may get their storage
    // a little after the views open), within a generous bound.
    for (int round = 0, fed = 0; fed < 20 && round < 2000; ++round)
    {
        for (const auto n : sizes)
        {
            block.setSize (2, n, false, false, true);
            block.copyFrom (0, 0, in.left.data() + start, n);
            block.copyFrom (1, 0, in.right.data() + start, n);
            start = (start + n) % (in.size() - 512);
            ScopedAllocationCounter counter;
            ScopedLockCounter lockCounter;
            p->processBlock (block, midi);
            allocations += counter.count();
            locks += lockCounter.count();
        }
        // The views drain and paint between blocks, as their timers do.
        for (auto* w : { (YSRAWindowing::GraphWindow*) vectorscope, (YSRAWindowing::GraphWindow*) polarSample, (YSRAWindowing::GraphWindow*) polarLevel })
        {
            w->tick();
            pairsTaken += w->getLastPairsTaken();
        }
        if (pairsTaken > 0)
            ++fed;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    EXPECT_GT (pairsTaken, 0);

    p->closeVectorscopeWindow();
    p->closePolarSampleWindow();
    p->closePolarLevelWindow();
    editor.reset();

    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}

// Guards against the spectrogram's parameter listener doing more than atomic stores when a host
// automates its view settings on the audio thread, and against open spectrograms costing it
// anything.
TEST (AudioThreadAllocation, OpenSpectrogramsAndTheirAutomationCostTheAudioThreadNothing)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    GraphPanel column (p->getParameters(), *p, {}, GraphLayout::PanelMode::full);
    column.setSize (600, 400);
    ASSERT_TRUE (column.hostGraphTile (GraphKind::spectrogram));
    auto* window = p->openSpectrogramWindow();
    ASSERT_NE (window, nullptr);
    auto& tileView = dynamic_cast<HostedSpectrogram&> (*column.findTile (GraphKind::spectrogram)->getContent())
                         .getSpectrogramContainer()
                         .getSpectrogram();
    auto& windowView = dynamic_cast<HostedSpectrogram&> (*window->getGraph()).getSpectrogramContainer().getSpectrogram();
    column.tickTiles();
    window->tick();
    const auto rowsBefore = windowView.getVisibleRows();

    const auto in = noise (4096, 0.5f);
    std::size_t processAllocations = 0, processLocks = 0, listenerAllocations = 0, listenerLocks = 0;
    std::thread audio ([&]
        {
            juce::AudioBuffer<float> block (2, 512);
            juce::MidiBuffer midi;
            const juce::String ids[] = { "spectrogram_history", "spectrogram_slices", "spectrogram_fade", "spectrogram_intensity",
                "spectrogram_projection", "spectrogram_placement", "spectrogram_yaw", "spectrogram_pitch", "spectrogram_roll",
                "spectrogram_depth", "spectrogram_perspective", "spectrogram_averaging", "spectrogram_release" };
            for (int i = 0; i < 40; ++i)
            {
                block.copyFrom (0, 0, in.left.data() + (i % 7) * 512, 512);
                block.copyFrom (1, 0, in.right.data() + (i % 7) * 512, 512);
                {
                    ScopedAllocationCounter allocations;
                    ScopedLockCounter locks;
                    p->processBlock (block, midi);
                    processAllocations += allocations.count();
                    processLocks += locks.count();
                }
                {
                    ScopedAllocationCounter allocations;
                    ScopedLockCounter locks;
                    for (auto* view : { &tileView, &windowView })
                        for (const auto& id : ids)
                            view->parameterChanged (id, (float) (i % 8));
                    listenerAllocations += allocations.count();
                    listenerLocks += locks.count();
                }
            } });
    audio.join();
    EXPECT_EQ (windowView.getVisibleRows(), rowsBefore) << "nothing written on the audio thread";

    // The last automated option, 39 % 8 = 7, reaches the showing window on the message thread:
    // history option 7 is 180 rows.
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return windowView.getVisibleRows() == 180; },
        3000));

    p->closeSpectrogramWindow();
    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (processAllocations, 0u);
    EXPECT_EQ (processLocks, 0u);
    EXPECT_EQ (listenerAllocations, 0u);
    EXPECT_EQ (listenerLocks, 0u);
}
