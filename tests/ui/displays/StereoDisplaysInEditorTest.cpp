#include "../editor/EditorTestSupport.h"
#include "StereoDisplayTestSupport.h"

#include "ui/displays/stereo/SharedPolarLevelContainer.h"
#include "ui/displays/stereo/SharedPolarSampleContainer.h"
#include "ui/displays/stereo/SharedVectorscopeContainer.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphTile.h"
#include "ui/graphs/HostedGraph.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/windows/GraphWindows.h"

#include <cmath>
#include <set>

using namespace EditorTest;

namespace
{
constexpr float pi = 3.14159265f;

struct Signal
{
    const char* name;
    float leftGain, rightGain;
};

const Signal signals[] = {
    { "mono", 0.5f, 0.5f },
    { "inverted", 0.5f, -0.5f },
    { "left", 0.5f, 0.0f },
    { "right", 0.0f, 0.5f },
};

template <typename Container>
Container* containerOf (juce::Component* hosted)
{
    auto* graph = dynamic_cast<HostedGraph*> (hosted);
    return graph != nullptr ? dynamic_cast<Container*> (graph->getContainer()) : nullptr;
}

struct Views
{
    SharedVectorscopeContainer* vectorscope = nullptr;
    SharedPolarSampleContainer* polarSample = nullptr;
    SharedPolarLevelContainer* polarLevel = nullptr;
};

class StereoDisplaysInEditor : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
        storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::full,
            "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"vectorscope\" region=\"column\"/>"
            "<Graph kind=\"polar_sample\" region=\"column\"/><Graph kind=\"polar_level\" region=\"column\"/></GraphLayout>");
    }

    void TearDown() override
    {
        processor->closeVectorscopeWindow();
        processor->closePolarSampleWindow();
        processor->closePolarLevelWindow();
        pump (10);
        EditorFixture::TearDown();
    }

    Views tiles()
    {
        auto* column = full().getGraphPanel();
        return { containerOf<SharedVectorscopeContainer> (column->findTile (GraphKind::vectorscope)->getContent()),
            containerOf<SharedPolarSampleContainer> (column->findTile (GraphKind::polarSample)->getContent()),
            containerOf<SharedPolarLevelContainer> (column->findTile (GraphKind::polarLevel)->getContent()) };
    }

    Views windows()
    {
        return { containerOf<SharedVectorscopeContainer> (processor->openVectorscopeWindow()->getGraph()),
            containerOf<SharedPolarSampleContainer> (processor->openPolarSampleWindow()->getGraph()),
            containerOf<SharedPolarLevelContainer> (processor->openPolarLevelWindow()->getGraph()) };
    }

    /** Plays `seconds` of a 1 kHz sine through the processor, feeding tiles and windows as their
        timers do, and ticking the meters every 16 ms of audio. */
    void play (double rate, const Signal& s, double seconds, Views& a, Views& b, double& meterClockMs)
    {
        const int blockSize = (int) (rate * 0.008); // two feed blocks per meter tick
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto total = (int) (seconds * rate);
        for (int done = 0; done < total; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * (phase + i) / rate);
                block.setSample (0, i, s.leftGain * x);
                block.setSample (1, i, s.rightGain * x);
            }
            phase += blockSize;
            processor->processBlock (block, midi);
            full().getGraphPanel()->tickTiles();
            for (auto* w : { (YSRAWindowing::GraphWindow*) processor->openVectorscopeWindow(), (YSRAWindowing::GraphWindow*) processor->openPolarSampleWindow(),
                     (YSRAWindowing::GraphWindow*) processor->openPolarLevelWindow() })
                w->tick();
            if ((done / blockSize) % 2 == 1)
            {
                meterClockMs += 16.0;
                for (auto* v : { &a, &b })
                    tickMeters (*v, meterClockMs);
            }
        }
    }

    static void tickMeters (Views& v, double ms)
    {
        v.vectorscope->getPolarityDisplay().tickAt (ms);
        v.vectorscope->getBalanceDisplay().tickAt (ms);
        v.polarSample->getPolarityDisplay().tickAt (ms);
        v.polarSample->getBalanceDisplay().tickAt (ms);
        v.polarLevel->getPolarityDisplay().tickAt (ms);
        v.polarLevel->getBalanceDisplay().tickAt (ms);
    }

    int64_t phase = 0;
};

void expectMeters (Views& v, const Signal& s, const juce::String& where)
{
    const float correlation = s.leftGain * s.rightGain > 0 ? 1.0f : s.leftGain * s.rightGain < 0 ? -1.0f
                                                                                                  : 0.0f;
    const float balance = s.leftGain == 0 ? 1.0f : s.rightGain == 0 ? -1.0f
                                                                    : 0.0f;
    for (auto* c : { &v.vectorscope->getPolarityDisplay(), &v.polarSample->getPolarityDisplay(), &v.polarLevel->getPolarityDisplay() })
        EXPECT_NEAR (c->getDisplayedCorrelation(), correlation, 0.01f) << where;
    for (auto* b : { &v.vectorscope->getBalanceDisplay(), &v.polarSample->getBalanceDisplay(), &v.polarLevel->getBalanceDisplay() })
    {
        EXPECT_NEAR (b->getDisplayedBalance(), balance, 0.01f) << where;
        EXPECT_EQ (b->showsDot(), balance != 0.0f) << where;
    }
}

void expectDisplays (Views& v, const Signal& s, const juce::String& where)
{
    // Vectorscope: every stored point lies on the signal's axis or diagonal.
    auto& scope = v.vectorscope->getDisplay();
    int points = 0;
    for (int i = 0; i < VectorscopeComponent::ringSize; ++i)
    {
        const auto p = scope.getStoredPoint (i);
        if (std::abs (p.x) + std::abs (p.y) < 1.0e-3f)
            continue;
        ++points;
        if (s.leftGain == s.rightGain)
            EXPECT_NEAR (p.x, p.y, 1.0e-3f) << where;
        else if (s.leftGain == -s.rightGain)
            EXPECT_NEAR (p.x, -p.y, 1.0e-3f) << where;
        else if (s.rightGain == 0)
            EXPECT_NEAR (p.y, 0.0f, 1.0e-3f) << where;
        else
            EXPECT_NEAR (p.x, 0.0f, 1.0e-3f) << where;
    }
    EXPECT_GT (points, 1000) << where;

    // Polar sample: the angles of the plotted points.
    auto& polar = v.polarSample->getDisplay();
    polar.timerCallback();
    std::set<int> angles;
    for (const auto& p : polar.getPoints())
        if (p.radius > 0.05f * polar.getPolarRadius())
        {
            const auto degrees = (int) std::lround (std::atan2 (0.85f * (float) polar.getHeight() - p.y, p.x - 0.5f * (float) polar.getWidth()) * 180.0f / pi);
            angles.insert (degrees == -180 ? 180 : degrees); // on the baseline, either side of it
        }
    const std::set<int> expectedAngles = s.leftGain == s.rightGain ? std::set<int> { 90 } : s.leftGain == -s.rightGain ? std::set<int> { 0, 180 }
                                                                                       : s.rightGain == 0          ? std::set<int> { 135 }
                                                                                                                   : std::set<int> { 45 };
    EXPECT_EQ (angles, expectedAngles) << where;

    // Polar level: the bins of the trail.
    auto& level = v.polarLevel->getDisplay();
    std::set<int> bins;
    for (int i = 0; i < PolarLevelComponent::trailSize; ++i)
        if (level.getTrailEntry (i).valid && level.getTrailEntry (i).radius > 0.05f)
            bins.insert (level.getTrailEntry (i).bin);
    const std::set<int> expectedBins = s.leftGain == s.rightGain ? std::set<int> { 90 } : s.leftGain == -s.rightGain ? std::set<int> { 0, 179 }
                                                                                     : s.rightGain == 0          ? std::set<int> { 45 }
                                                                                                                 : std::set<int> { 135 };
    EXPECT_EQ (bins, expectedBins) << where;
}

void expectPixels (Views& v, const Signal& s, const juce::String& where)
{
    using StereoDisplayTests::countTrace;
    // Polarity strip: the dot on the tick that stands for the correlation.
    auto& polarity = v.vectorscope->getPolarityDisplay();
    const auto strip = StereoDisplayTests::snapshotOnBlack (polarity);
    const auto y = (int) polarity.getDotCentreY();
    EXPECT_GT (countTrace (strip, { 1, y - 3, 8, 7 }), 5) << where;
    const auto expectedY = s.leftGain * s.rightGain > 0 ? 2 : s.leftGain * s.rightGain < 0 ? polarity.getHeight() - 2
                                                                                            : polarity.getHeight() / 2;
    EXPECT_NEAR (y, expectedY, 2) << where;

    // Vectorscope: trace on the signal's line, none on the crossing one.
    auto& scope = v.vectorscope->getDisplay();
    const auto image = StereoDisplayTests::snapshotOnBlack (scope);
    StereoDisplayTests::savePng (image, "editor-vectorscope-" + where);
    const auto on = scope.dotCentreFor (0.3f * (s.leftGain > 0 ? 1.0f : 0.0f), 0.3f * (s.rightGain > 0 ? 1.0f : s.rightGain < 0 ? -1.0f : 0.0f)).toInt();
    EXPECT_GT (countTrace (image, { on.x - 3, on.y - 3, 7, 7 }), 0) << where;
}
} // namespace

TEST_F (StereoDisplaysInEditor, ClassicSignalsInTilesAndWindowsAtTwoRates)
{
    for (const double rate : { 44100.0, 192000.0 })
    {
        for (const auto& s : signals)
        {
            const juce::String where = juce::String (s.name) + " at " + juce::String (rate);
            processor->prepareToPlay (rate, (int) (rate * 0.008));
            open();
            full().getGraphPanel()->setActive (true);
            auto inTiles = tiles();
            auto inWindows = windows();
            ASSERT_TRUE (inTiles.vectorscope && inTiles.polarSample && inTiles.polarLevel);
            ASSERT_TRUE (inWindows.vectorscope && inWindows.polarSample && inWindows.polarLevel);

            double clock = 1000.0;
            play (rate, s, 1.2, inTiles, inWindows, clock);
            expectMeters (inTiles, s, where + " tile");
            expectMeters (inWindows, s, where + " window");
            expectDisplays (inTiles, s, where + " tile");
            expectDisplays (inWindows, s, where + " window");
            expectPixels (inTiles, s, where + " tile");
            expectPixels (inWindows, s, where + " window");

            processor->closeVectorscopeWindow();
            processor->closePolarSampleWindow();
            processor->closePolarLevelWindow();
            editor.reset();
            pump (5);
        }
    }
}

// Guards against the meters' and the hub's running sums drifting: silence after a minute of loud
// noise read a balance of +-1 and correlations near +-1.
TEST_F (StereoDisplaysInEditor, SilenceAfterAMinuteOfNoiseReadsZeroEverywhere)
{
    const double rate = 44100.0;
    processor->prepareToPlay (rate, 4096);
    open();
    auto inWindows = windows();
    ASSERT_TRUE (inWindows.vectorscope && inWindows.polarSample && inWindows.polarLevel);

    juce::AudioBuffer<float> block (2, 4096);
    juce::MidiBuffer midi;
    juce::Random random (11);
    double clock = 1000.0;
    const auto run = [&] (int blocks, bool noise)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 4096; ++i)
            {
                const auto a = noise ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                const auto c = noise ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                block.setSample (0, i, a);
                block.setSample (1, i, 0.7f * a + 0.3f * c);
            }
            processor->processBlock (block, midi);
            for (auto* w : { (YSRAWindowing::GraphWindow*) processor->openVectorscopeWindow(), (YSRAWindowing::GraphWindow*) processor->openPolarSampleWindow(),
                     (YSRAWindowing::GraphWindow*) processor->openPolarLevelWindow() })
                w->tick();
            clock += 16.0;
            tickMeters (inWindows, clock);
        }
    };
    run ((int) (60.0 * rate / 4096), true);
    run (30, false); // well past the limiter's latency and both windows
    run (100, false);

    for (auto* c : { &inWindows.vectorscope->getPolarityDisplay(), &inWindows.polarSample->getPolarityDisplay(), &inWindows.polarLevel->getPolarityDisplay() })
        EXPECT_EQ (c->getDisplayedCorrelation(), 0.0f);
    for (auto* b : { &inWindows.vectorscope->getBalanceDisplay(), &inWindows.polarSample->getBalanceDisplay(), &inWindows.polarLevel->getBalanceDisplay() })
    {
        EXPECT_EQ (b->getDisplayedBalance(), 0.0f);
        EXPECT_FALSE (b->showsDot());
    }

    auto* hub = processor->getVisualizationHub();
    ASSERT_NE (hub, nullptr);
    const auto& figures = hub->getPolarFigures();
    EXPECT_TRUE (pumpUntil ([&]
        { return (uint64_t) figures.pairsRead.load() + hub->getPolarDropCount() >= hub->getPolarPushCount(); }, 10000));
    EXPECT_EQ (figures.correlation.load(), 0.0f);
}
