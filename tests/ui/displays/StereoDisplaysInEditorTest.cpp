/*
 * Runs the stereo, spectrum and spectrogram views inside a real editor and real graph windows, fed
 * by audio that goes through the processor. A test prepares the processor, opens the editor or
 * windows, plays blocks with processBlock and ticks the column and windows, which carry the audio
 * on to the views. Meters are ticked on a clock the tests advance themselves, while work queued
 * for the message thread is let through by pumping. The checks cover what the views show for known
 * signals, when their timers run, and how they behave when host threads play, load state or build
 * the editor. The views are held by plain pointers, so they have to be fetched again once a window
 * or the editor has been closed.
 */
#include "../editor/EditorTestSupport.h"
#include "StereoDisplayTestSupport.h"

#include "support/RepaintRequests.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/displays/stereo/PolarPerspectiveControlPanel.h"
#include "ui/displays/stereo/SharedPolarLevelContainer.h"
#include "ui/displays/stereo/SharedPolarSampleContainer.h"
#include "ui/displays/stereo/SharedVectorscopeContainer.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphTile.h"
#include "ui/graphs/HostedGraph.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/windows/GraphWindows.h"

#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <functional>
#include <limits>
#include <set>
#include <thread>

using namespace EditorTest;

namespace
{
constexpr float pi = 3.14159265f;

// A test tone given by one gain for each channel. The checks below derive what they expect from
// the gains' signs and zeros, so a new entry needs gains that are equal, opposite, or zero on one
// side.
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

// Gives null when the component is null, is not a hosted graph, or holds another kind of
// container, since a dynamic_cast of null is null. Callers assert on the result before using it.
template <typename Container>
Container* containerOf (juce::Component* hosted)
{
    auto* graph = dynamic_cast<HostedGraph*> (hosted);
    return graph != nullptr ? dynamic_cast<Container*> (graph->getContainer()) : nullptr;
}

// One set of the three stereo containers, from the column's tiles or from the windows. It owns
// none of them, and its pointers go stale when the windows close or the editor is reset.
struct Views
{
    SharedVectorscopeContainer* vectorscope = nullptr;
    SharedPolarSampleContainer* polarSample = nullptr;
    SharedPolarLevelContainer* polarLevel = nullptr;
};

class StereoDisplaysInEditor : public EditorFixture
{
protected:
    // Route and layout are stored in the state before an editor exists, so that the editor a test
    // opens comes up on the graphs route with the three stereo tiles in its column.
    void SetUp() override
    {
        EditorFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
        storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::full,
            "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"vectorscope\" region=\"column\"/>"
            "<Graph kind=\"polar_sample\" region=\"column\"/><Graph kind=\"polar_level\" region=\"column\"/></GraphLayout>");
    }

    // The windows show graphs fed by the processor, so they are closed, and the messages this
    // leaves are run, before the base fixture takes its own things down.
    void TearDown() override
    {
        processor->closeVectorscopeWindow();
        processor->closePolarSampleWindow();
        processor->closePolarLevelWindow();
        pump (10);
        EditorFixture::TearDown();
    }

    // Needs an open editor whose layout holds all three kinds: the found tiles are used without a
    // null check.
    Views tiles()
    {
        auto* column = full().getGraphPanel();
        return { containerOf<SharedVectorscopeContainer> (column->findTile (GraphKind::vectorscope)->getContent()),
            containerOf<SharedPolarSampleContainer> (column->findTile (GraphKind::polarSample)->getContent()),
            containerOf<SharedPolarLevelContainer> (column->findTile (GraphKind::polarLevel)->getContent()) };
    }

    // Opens the windows on first use. The loops below call the same open functions again just to
    // reach the windows, and rely on getting the ones already open.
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
        // 352 samples at 44100 Hz (352.8 cut down) and 1536 at 192000 Hz, so that both rates cover
        // about the same time per block.
        const int blockSize = (int) (rate * 0.008); // two feed blocks per meter tick
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto total = (int) (seconds * rate);
        for (int done = 0; done < total; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // The phase runs on across blocks and calls, so the sine has no jump at a block's
                // edge that would add stray points to the displays.
                const auto x = (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * (phase + i) / rate);
                block.setSample (0, i, s.leftGain * x);
                block.setSample (1, i, s.rightGain * x);
            }
            phase += blockSize;
            processor->processBlock (block, midi);
            // Tiles and windows are ticked after each block, so that both sets of views receive
            // the same audio in the same portions.
            full().getGraphPanel()->tickTiles();
            for (auto* w : { (YSRAWindowing::GraphWindow*) processor->openVectorscopeWindow(), (YSRAWindowing::GraphWindow*) processor->openPolarSampleWindow(),
                     (YSRAWindowing::GraphWindow*) processor->openPolarLevelWindow() })
                w->tick();
            // True for the blocks with index 1, 3, 5 and so on: two blocks of about 8 ms make up
            // the 16 ms that the meter clock advances.
            if ((done / blockSize) % 2 == 1)
            {
                meterClockMs += 16.0;
                for (auto* v : { &a, &b })
                    tickMeters (*v, meterClockMs);
            }
        }
    }

    // Gives all six meters of a set the same time, so that their smoothing advances equally and
    // their readings can be compared with the same expected values.
    static void tickMeters (Views& v, double ms)
    {
        v.vectorscope->getPolarityDisplay().tickAt (ms);
        v.vectorscope->getBalanceDisplay().tickAt (ms);
        v.polarSample->getPolarityDisplay().tickAt (ms);
        v.polarSample->getBalanceDisplay().tickAt (ms);
        v.polarLevel->getPolarityDisplay().tickAt (ms);
        v.polarLevel->getBalanceDisplay().tickAt (ms);
    }

    // Samples played so far in this test. It is not reset between signals or rates, which does no
    // harm because only continuity within one signal counts.
    int64_t phase = 0;
};

void expectMeters (Views& v, const Signal& s, const juce::String& where)
{
    // The sign of the gains' product gives the correlation: 0.5 * 0.5 is positive, so 1; 0.5 *
    // -0.5 is negative, so -1; a silent channel makes it 0.
    const float correlation = s.leftGain * s.rightGain > 0 ? 1.0f : s.leftGain * s.rightGain < 0 ? -1.0f
                                                                                                  : 0.0f;
    // A silent left channel puts the balance at 1, a silent right one at -1. Comparing with zero
    // exactly works because the gains are literal constants.
    const float balance = s.leftGain == 0 ? 1.0f : s.rightGain == 0 ? -1.0f
                                                                    : 0.0f;
    for (auto* c : { &v.vectorscope->getPolarityDisplay(), &v.polarSample->getPolarityDisplay(), &v.polarLevel->getPolarityDisplay() })
        EXPECT_NEAR (c->getDisplayedCorrelation(), correlation, 0.01f) << where;
    for (auto* b : { &v.vectorscope->getBalanceDisplay(), &v.polarSample->getBalanceDisplay(), &v.polarLevel->getBalanceDisplay() })
    {
        EXPECT_NEAR (b->getDisplayedBalance(), balance, 0.01f) << where;
        // The balance meter has no dot for a centred image, so mono and inverted signals must both
        // leave it hidden.
        EXPECT_EQ (b->showsDot(), balance != 0.0f) << where;
    }
}

void expectDisplays (Views& v, const Signal& s, const juce::String& where)
{
    // Vectorscope: every stored point lies on the signal's axis or diagonal.
    auto& scope = v.vectorscope->getDisplay();
    // Counted so that the loop cannot pass by checking nothing, as it would if the ring held only
    // points at the origin.
    int points = 0;
    for (int i = 0; i < VectorscopeComponent::ringSize; ++i)
    {
        const auto p = scope.getStoredPoint (i);
        // A point at the origin lies on every one of the lines tested, so it proves nothing and is
        // left out of the count.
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
    // Ticked by hand so that the points read next come from the audio just fed, without waiting
    // for the view's timer.
    polar.timerCallback();
    std::set<int> angles;
    // Close to the origin a tiny offset turns the angle a lot, so points within 5 % of the radius
    // are left out.
    for (const auto& p : polar.getPoints())
        if (p.radius > 0.05f * polar.getPolarRadius())
        {
            // The origin is at half the width and 85 % of the height. The y difference is taken
            // upside down because screen y grows downwards, so a point straight above the origin
            // gives 90 degrees and one up and to the left at equal distances gives 135.
            const auto degrees = (int) std::lround (std::atan2 (0.85f * (float) polar.getHeight() - p.y, p.x - 0.5f * (float) polar.getWidth()) * 180.0f / pi);
            angles.insert (degrees == -180 ? 180 : degrees); // on the baseline, either side of it
        }
    // A left-only signal leans left, at 135 degrees, and a right-only one at 45. An inverted
    // signal swings to both ends of the baseline, hence 0 and 180.
    const std::set<int> expectedAngles = s.leftGain == s.rightGain ? std::set<int> { 90 } : s.leftGain == -s.rightGain ? std::set<int> { 0, 180 }
                                                                                       : s.rightGain == 0          ? std::set<int> { 135 }
                                                                                                                   : std::set<int> { 45 };
    EXPECT_EQ (angles, expectedAngles) << where;

    // Polar level: the bins of the trail.
    auto& level = v.polarLevel->getDisplay();
    std::set<int> bins;
    // Entries that are not valid or lie near the centre are skipped, as they say nothing about the
    // direction.
    for (int i = 0; i < PolarLevelComponent::trailSize; ++i)
        if (level.getTrailEntry (i).valid && level.getTrailEntry (i).radius > 0.05f)
            bins.insert (level.getTrailEntry (i).bin);
    // Bins count from the left where the angles above count from the right: left-only is at 180 -
    // 135 = 45 and right-only at 135. The right end of the baseline falls into bin 179, not 180.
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
    // Looks at a patch 8 wide and 7 high around the dot's centre. The snapshot is on black, so the
    // coloured pixels found there come from the meter's own drawing.
    EXPECT_GT (countTrace (strip, { 1, y - 3, 8, 7 }), 5) << where;
    // Correlation 1 is near the top edge, -1 near the bottom and 0 in the middle.
    const auto expectedY = s.leftGain * s.rightGain > 0 ? 2 : s.leftGain * s.rightGain < 0 ? polarity.getHeight() - 2
                                                                                            : polarity.getHeight() / 2;
    EXPECT_NEAR (y, expectedY, 2) << where;

    // Vectorscope: trace on the signal's line, none on the crossing one.
    auto& scope = v.vectorscope->getDisplay();
    const auto image = StereoDisplayTests::snapshotOnBlack (scope);
    StereoDisplayTests::savePng (image, "editor-vectorscope-" + where);
    // Picks a point on the signal's own line at 0.3, inside the input's swing of 0.5: (0.3, 0.3)
    // for mono, (0.3, -0.3) for inverted, (0.3, 0) for left and (0, 0.3) for right.
    const auto on = scope.dotCentreFor (0.3f * (s.leftGain > 0 ? 1.0f : 0.0f), 0.3f * (s.rightGain > 0 ? 1.0f : s.rightGain < 0 ? -1.0f : 0.0f)).toInt();
    EXPECT_GT (countTrace (image, { on.x - 3, on.y - 3, 7, 7 }), 0) << where;

    // Balance strip: a dot at the end the signal leans to, none for a centred image.
    auto& balance = v.vectorscope->getBalanceDisplay();
    const auto balanceImage = StereoDisplayTests::snapshotOnBlack (balance);
    // The ends of the balance line lie at 5 % and 95 % of the width: in a strip 200 wide, at 10
    // and 190.
    const auto lineStart = (int) (0.05f * (float) balance.getWidth()), lineEnd = (int) (0.95f * (float) balance.getWidth());
    const auto markerPixels = [&] (int x)
    { return StereoDisplayTests::countTrace (balanceImage, { x - 4, balance.getHeight() / 2 - 4, 9, 9 }); };
    // With both channels playing, the gains are equal in size and the image is centred, so not one
    // coloured pixel may show in the whole strip.
    if (s.leftGain != 0.0f && s.rightGain != 0.0f)
        EXPECT_EQ (StereoDisplayTests::countTrace (balanceImage, balanceImage.getBounds()), 0) << where;
    else
    {
        EXPECT_GT (markerPixels (s.rightGain == 0.0f ? lineStart : lineEnd), 10) << where;
        // The opposite end is checked too, so a strip coloured along its whole length would not
        // pass for a dot.
        EXPECT_EQ (markerPixels (s.rightGain == 0.0f ? lineEnd : lineStart), 0) << where;
    }

    // Polar sample: dots along the signal's direction, none along its mirror image.
    auto& polar = v.polarSample->getDisplay();
    const auto polarImage = StereoDisplayTests::snapshotOnBlack (polar);
    StereoDisplayTests::savePng (polarImage, "editor-polarsample-" + where);
    // Along a ray from 0.15 R to 0.45 R: a sine whose period is a whole number of samples
    // plots only a few dozen distinct radii, with gaps between them.
    const auto polarAt = [&] (float degrees)
    {
        const auto a = degrees * pi / 180.0f;
        // On the baseline only the upper half of a dot lies inside the half-disc.
        const auto onBaseline = std::sin (a) < 0.1f;
        int n = 0;
        for (auto f = 0.15f; f <= 0.45f; f += 0.01f)
        {
            const auto q = f * polar.getPolarRadius();
            const auto x = (int) std::lround (0.5f * (float) polar.getWidth() + q * std::cos (a));
            const auto y = (int) std::lround (0.85f * (float) polar.getHeight() - q * std::sin (a));
            // Off the baseline the patch is 3 x 3 around the point; on it, the patch covers the
            // baseline row and the three above. Neighbouring patches may overlap and count a pixel
            // twice, so the sum is only compared with zero.
            n += StereoDisplayTests::countTrace (polarImage, { x - 1, y - (onBaseline ? 3 : 1), 3, onBaseline ? 4 : 3 });
        }
        return n;
    };
    const auto mono = s.leftGain == s.rightGain, inverted = s.leftGain == -s.rightGain;
    const auto polarDegrees = mono ? 90.0f : inverted ? 0.0f : s.rightGain == 0.0f ? 135.0f : 45.0f;
    EXPECT_GT (polarAt (polarDegrees), 0) << where;
    // The inverted signal was looked for at 0 degrees above, and its other half belongs at the
    // left end of the baseline.
    if (inverted)
        EXPECT_GT (polarAt (180.0f), 0) << where;
    // The mirror image of 135 degrees is 45 and the other way round. Mono is its own mirror image,
    // and inverted fills both sides, so neither can be tested this way.
    if (! mono && ! inverted)
        EXPECT_EQ (polarAt (180.0f - polarDegrees), 0) << where;
    if (! mono)
        EXPECT_EQ (polarAt (90.0f), 0) << where;

    // Polar level: the spike leans the way the image does (a left-only signal never shows on the right).
    auto& level = v.polarLevel->getDisplay();
    const auto levelImage = StereoDisplayTests::snapshotOnBlack (level);
    StereoDisplayTests::savePng (levelImage, "editor-polarlevel-" + where);
    const auto levelAt = [&] (float bearing)
    {
        // Bearings are measured from straight up, with negative ones to the left, unlike the
        // degrees of the polar sample check. A left-only signal is therefore looked for at -pi /
        // 4.
        const auto p = level.pointFor (0.2f, bearing).toInt();
        return StereoDisplayTests::countTrace (levelImage, { p.x - 2, p.y - 3, 5, 5 });
    };
    // (Out of phase, the outlines and spikes lie on the baseline, the clip's edge: the bins
    // above are the evidence there.)
    if (! inverted)
    {
        const auto bearing = mono ? 0.0f : s.rightGain == 0.0f ? -pi / 4.0f : pi / 4.0f;
        EXPECT_GT (levelAt (bearing), 0) << where;
        if (! mono)
        {
            // Nothing may show on the other side or in the middle, so a shape spread over the
            // whole half-disc fails even though it covers the expected place.
            EXPECT_EQ (levelAt (-bearing), 0) << where;
            EXPECT_EQ (levelAt (0.0f), 0) << where;
        }
    }
    else
        EXPECT_EQ (levelAt (0.0f), 0) << where;
}
} // namespace

TEST_F (StereoDisplaysInEditor, ClassicSignalsInTilesAndWindowsAtTwoRates)
{
    for (const double rate : { 44100.0, 192000.0 })
    {
        for (const auto& s : signals)
        {
            const juce::String where = juce::String (s.name) + " at " + juce::String (rate);
            // The rate is set before the views open, and the block size announced is the one that
            // play computes for the same rate.
            processor->prepareToPlay (rate, (int) (rate * 0.008));
            open();
            full().getGraphPanel()->setActive (true);
            // The tiles' and the windows' views exist side by side and are fed from the same
            // processor, so one must not take audio away from the other.
            auto inTiles = tiles();
            auto inWindows = windows();
            ASSERT_TRUE (inTiles.vectorscope && inTiles.polarSample && inTiles.polarLevel);
            ASSERT_TRUE (inWindows.vectorscope && inWindows.polarSample && inWindows.polarLevel);

            double clock = 1000.0;
            // At 1.2 s per signal, the meters get about 75 ticks, which is time to settle within
            // 0.01 of their targets.
            play (rate, s, 1.2, inTiles, inWindows, clock);
            expectMeters (inTiles, s, where + " tile");
            expectMeters (inWindows, s, where + " window");
            expectDisplays (inTiles, s, where + " tile");
            expectDisplays (inWindows, s, where + " window");
            expectPixels (inTiles, s, where + " tile");
            expectPixels (inWindows, s, where + " window");

            // Windows and editor are built anew for each signal, so that no trail or stored point
            // of the previous one is left in the sets of angles and bins. The pointers in both
            // view sets are stale from here on.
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
    // Plays blocks of noise or silence and ticks the windows and their meters after each one. The
    // noise on the right is 0.7 of the left plus 0.3 of an independent source, so it stays within
    // full scale and partly correlated, which loads the running sums unevenly.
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
            // The meters' clock moves 16 ms per block although 4096 samples last about 93 ms, so
            // the meters' smoothing sees less time than the audio does.
            clock += 16.0;
            tickMeters (inWindows, clock);
        }
    };
    // 60 * 44100 / 4096 comes to 645 whole blocks.
    run ((int) (60.0 * rate / 4096), true);
    run (30, false); // well past the limiter's latency and both windows
    // Another 100 ticks, or 1600 ms on the meters' clock, for the shown values to finish their way
    // down to zero.
    run (100, false);

    // Compared with zero exactly: a remainder in the sums, however small, could be divided by
    // another tiny one and read as a large correlation.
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
    // The hub takes its pairs in on its own time, so the test waits until those read and those
    // dropped account for all that were pushed. Before that, the correlation could still stem from
    // the noise.
    EXPECT_TRUE (pumpUntil ([&]
        { return (uint64_t) figures.pairsRead.load() + hub->getPolarDropCount() >= hub->getPolarPushCount(); }, 10000));
    EXPECT_EQ (figures.correlation.load(), 0.0f);
}

namespace
{
// True if at least one of the three displays ticks. It is therefore used for its false result,
// which means that all three have stopped.
bool displayTimersRun (Views& v)
{
    return v.vectorscope->getDisplay().isRepaintTimerRunning() || v.polarSample->getDisplay().isTickTimerRunning()
           || v.polarLevel->getDisplay().isRepaintTimerRunning();
}

// The containers' own timers, which are separate from their displays'. False again means that none
// of the three runs.
bool containerTimersRun (Views& v)
{
    return v.vectorscope->isTickTimerRunning() || v.polarSample->isTickTimerRunning() || v.polarLevel->isTickTimerRunning();
}
} // namespace

// Guards against an idle column costing the message thread: the displays' own timers (the polar
// sample view rebuilding 2048 points 62 times a second) ran on once the column stopped showing,
// because only the column's feed stopped.
TEST_F (StereoDisplaysInEditor, ViewsThatStopShowingStopTheirTimers)
{
    processor->prepareToPlay (48000.0, 512);
    open();
    // The editor needs a window on the desktop here, because nothing counts as showing without one
    // and the timers would not start.
    WidgetTest::Window window (*editor);
    auto* column = full().getGraphPanel();
    column->setActive (true);
    ASSERT_TRUE (column->isShowing());
    auto v = tiles();
    ASSERT_TRUE (v.vectorscope && v.polarSample && v.polarLevel);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Four blocks of 512 are about 43 ms at 48 kHz. Messages are not pumped in between, so a timer
    // found running was started by the ticks and not by a later message.
    const auto playAndTick = [&]
    {
        for (int b = 0; b < 4; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                block.setSample (0, i, 0.5f * (float) std::sin (0.13 * (b * 512 + i)));
                block.setSample (1, i, 0.3f * (float) std::sin (0.13 * (b * 512 + i)));
            }
            processor->processBlock (block, midi);
            column->tickTiles();
        }
    };
    playAndTick();
    EXPECT_TRUE (v.vectorscope->getDisplay().isRepaintTimerRunning());
    EXPECT_TRUE (v.polarSample->getDisplay().isTickTimerRunning());
    EXPECT_TRUE (containerTimersRun (v));

    // Another route hides the column.
    full().setActiveMainRoute (YSRALimiterAudioProcessorEditorV2::MainRoute::limiter);
    pump (5);
    ASSERT_FALSE (column->isShowing());
    EXPECT_FALSE (displayTimersRun (v));
    EXPECT_FALSE (containerTimersRun (v));

    // Shown again, the column's next tick starts them afresh.
    full().setGraphPanelVisible (true);
    pump (5);
    ASSERT_TRUE (column->isShowing());
    // The displays need this feed to start again; being visible once more is enough only for the
    // containers' timers.
    playAndTick();
    EXPECT_TRUE (v.vectorscope->getDisplay().isRepaintTimerRunning());
    EXPECT_TRUE (v.polarSample->getDisplay().isTickTimerRunning());
    EXPECT_TRUE (containerTimersRun (v));
    EXPECT_GT (v.vectorscope->getDisplay().countDrawablePoints(), 100) << "the feed reaches it again";
}

namespace
{
// Each value is tested for being finite first, because a comparison with NaN is false and the
// range test alone would let it through.
bool metersFinite (Views& v)
{
    for (auto* c : { &v.vectorscope->getPolarityDisplay(), &v.polarSample->getPolarityDisplay(), &v.polarLevel->getPolarityDisplay() })
        if (! std::isfinite (c->getDisplayedCorrelation()) || std::abs (c->getDisplayedCorrelation()) > 1.0f)
            return false;
    for (auto* b : { &v.vectorscope->getBalanceDisplay(), &v.polarSample->getBalanceDisplay(), &v.polarLevel->getBalanceDisplay() })
        if (! std::isfinite (b->getDisplayedBalance()) || std::abs (b->getDisplayedBalance()) > 1.0f)
            return false;
    return true;
}

// Tests that each value lies inside its range rather than outside it, so a NaN fails: all
// comparisons with it are false.
bool cameraSound (const PolarSampleComponent& p)
{
    return p.getYaw() >= -180.0f && p.getYaw() <= 180.0f && p.getPitch() >= -180.0f && p.getPitch() <= 180.0f
           && p.getRoll() >= 0.0f && p.getRoll() <= 360.0f && p.getDepth() >= 0.5f && p.getDepth() <= 2.5f;
}
} // namespace

// A host's worst: an audio thread playing odd and empty blocks at 192 kHz that carry NaN,
// infinite, huge and denormal samples and automating the camera and the 3D switch every block,
// while the message thread opens and closes the windows, resizes everything to odd sizes and
// drains, ticks and paints.
TEST_F (StereoDisplaysInEditor, ChurnUnderAutomationOddBlocksAndWildSamplesStaysSound)
{
    processor->prepareToPlay (192000.0, 4096);
    open();
    full().getGraphPanel()->setActive (true);

    // Both counters are shared between the threads, so they are atomic. They live on this stack,
    // which the audio thread refers to until it is joined.
    std::atomic<bool> running { true };
    std::atomic<int> blocksPlayed { 0 };
    std::thread audio ([this, &running, &blocksPlayed]
        {
            // 1.0e-40f is below the smallest normal float, about 1.2e-38, and so is denormal;
            // 3.0e38f is close to the largest, so that squaring or doubling it overflows.
            const float wild[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                -std::numeric_limits<float>::infinity(), 3.0e38f, -1.0e30f, 1.0e-40f, 1.0f, -1.0f, 0.0f };
            const int blockSizes[] = { 1, 0, 37, 4096, 511, 2 };
            juce::AudioBuffer<float> buffer (2, 4096);
            juce::MidiBuffer midi;
            juce::Random random (9);
            for (int b = 0; running.load(); ++b)
            {
                const auto n = blockSizes[(size_t) b % std::size (blockSizes)];
                // The buffer is allocated once at 4096 and only told its new length here: the last
                // argument avoids a new allocation when the size shrinks or grows back.
                buffer.setSize (2, n, false, false, true);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (ch, i, random.nextInt (8) == 0 ? wild[(size_t) random.nextInt ((int) std::size (wild))] : 0.7f * (float) std::sin (0.01 * i + ch));
                processor->processBlock (buffer, midi);
                for (const auto* id : { "polar_sample_yaw", "polar_sample_pitch", "polar_sample_roll", "polar_sample_perspective", "polar_sample_3d" })
                    if (auto* p = parameters().getParameter (id))
                        p->setValueNotifyingHost (random.nextFloat());
                ++blocksPlayed;
                // Roughly a host's pace: a block every millisecond or so.
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            } });

    // 47 x 71 is one pixel short of the containers' fixed 48 x 72 in both directions. Twelve
    // rounds go through the six sizes twice.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 13, 7 }, { 47, 71 }, { 2000, 1500 }, { 448, 272 } };
    for (int round = 0; round < 12; ++round)
    {
        // Fetched afresh in each round, since the windows closed at the end of an even round took
        // their views with them.
        auto inTiles = tiles();
        auto inWindows = windows();
        const auto size = sizes[(size_t) round % std::size (sizes)];
        for (auto* c : { (juce::Component*) inWindows.vectorscope, (juce::Component*) inWindows.polarSample, (juce::Component*) inWindows.polarLevel })
            c->setSize (size.x, size.y);
        // Twelve blocks are two passes through the six block sizes, so each round meets the empty
        // and the largest block whatever the machine's speed.
        const auto target = blocksPlayed.load() + 12;
        for (int step = 0; step < 20 || blocksPlayed.load() < target; ++step)
        {
            full().getGraphPanel()->tickTiles();
            for (auto* w : { (YSRAWindowing::GraphWindow*) processor->openVectorscopeWindow(), (YSRAWindowing::GraphWindow*) processor->openPolarSampleWindow(),
                     (YSRAWindowing::GraphWindow*) processor->openPolarLevelWindow() })
                w->tick();
            for (auto* v : { &inTiles, &inWindows })
            {
                // Called by hand as well as by the timers, so that ticks also happen at sizes such
                // as 0 x 0, where a timer might not run.
                for (auto* c : { (SharedStereoContainerBase*) v->vectorscope, (SharedStereoContainerBase*) v->polarSample, (SharedStereoContainerBase*) v->polarLevel })
                    c->timerCallback();
                v->polarSample->getDisplay().timerCallback();
            }
            pump (2);
        }
        for (auto* v : { &inTiles, &inWindows })
        {
            EXPECT_TRUE (metersFinite (*v)) << round;
            EXPECT_TRUE (cameraSound (v->polarSample->getDisplay())) << round;
            for (const auto& p : v->polarSample->getDisplay().getPoints())
                ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y)) << round;
            // The pictures are thrown away: painting at these sizes and values is what is being
            // tried.
            for (auto* c : { (juce::Component*) v->vectorscope, (juce::Component*) v->polarSample, (juce::Component*) v->polarLevel })
                StereoDisplayTests::snapshotOnBlack (*c);
        }
        // Closing in every second round gives both cases: windows built anew while audio plays,
        // and open windows resized under it.
        if (round % 2 == 0)
        {
            processor->closeVectorscopeWindow();
            processor->closePolarSampleWindow();
            processor->closePolarLevelWindow();
        }
    }
    // The flag is cleared before the join, as the thread's loop ends only when it reads false.
    // After the join, no parameter changes any more, so the comparison below has a fixed goal.
    running = false;
    audio.join();

    // Once the message thread caught up, the views show what the host set last.
    auto inTiles = tiles();
    auto& view = inTiles.polarSample->getDisplay();
    const auto value = [this] (const char* id)
    { return parameters().getRawParameterValue (id)->load(); };
    // The tolerances sit just above half a step of 0.1 degree and of 0.01 in depth, so a view that
    // rounds to those steps still matches. The 3D parameter is a float and counts as on above 0.5.
    EXPECT_TRUE (pumpUntil ([&]
        { return std::abs (view.getYaw() - value ("polar_sample_yaw")) < 0.051f && std::abs (view.getDepth() - value ("polar_sample_perspective")) < 0.006f
                 && view.getThreeDMode() == (value ("polar_sample_3d") > 0.5f ? 1 : 0); }, 10000))
        << view.getYaw() << " " << value ("polar_sample_yaw") << " " << view.getDepth() << " " << view.getThreeDMode();
}

// A project whose stored camera is damaged, loaded by the host on its own thread while the
// polar sample view is open: the view ends at sound values and keeps drawing.
TEST_F (StereoDisplaysInEditor, ADamagedCameraLoadedOnAHostThreadLeavesTheViewSound)
{
    processor->prepareToPlay (48000.0, 512);
    open();
    auto inWindows = windows();
    auto& view = inWindows.polarSample->getDisplay();

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // Different kinds of damage: not a number, a value beyond the float range of about 3.4e38 that
    // still fits a double, infinity, text without a number, and a switch value far above 1.
    const std::pair<const char*, const char*> damage[] = { { "polar_sample_yaw", "nan" }, { "polar_sample_pitch", "1e39" },
        { "polar_sample_roll", "-inf" }, { "polar_sample_perspective", "banana" }, { "polar_sample_3d", "7" } };
    int damaged = 0;
    // A std::function because the lambda calls itself to go through the whole tree, whatever depth
    // the parameters are stored at.
    const std::function<void (juce::XmlElement&)> spoil = [&] (juce::XmlElement& e)
    {
        for (const auto& [id, value] : damage)
            if (e.hasTagName ("PARAM") && e.getStringAttribute ("id") == id)
            {
                e.setAttribute ("value", value);
                ++damaged;
            }
        for (auto* child : e.getChildIterator())
            spoil (*child);
    };
    spoil (*xml);
    // Proves that all five were really replaced. If an id or the tag's name changed, the state
    // would load undamaged and the test would check nothing.
    ASSERT_EQ (damaged, 5);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);

    // Joined at once, so the load is complete before the view is looked at; what remains is for
    // the message thread to pass the values on.
    std::thread host ([&]
        { processor->setStateInformation (block.getData(), (int) block.getSize()); });
    host.join();

    // The view follows the loaded (and mended) values once the message thread has them.
    const auto value = [this] (const char* id)
    { return parameters().getRawParameterValue (id)->load(); };
    // Compares the view with the parameters, not with fixed numbers, so the test does not
    // prescribe which values replace the damaged ones. A NaN on either side never satisfies it.
    EXPECT_TRUE (pumpUntil ([&]
        { return std::abs (view.getYaw() - value ("polar_sample_yaw")) < 0.051f && std::abs (view.getPitch() - value ("polar_sample_pitch")) < 0.051f
                 && std::abs (view.getRoll() - value ("polar_sample_roll")) < 0.051f && std::abs (view.getDepth() - value ("polar_sample_perspective")) < 0.006f
                 && view.getThreeDMode() == (value ("polar_sample_3d") > 0.5f ? 1 : 0); }, 10000));
    // Needed besides the comparison above, since view and parameters could agree on a value
    // outside the range.
    EXPECT_TRUE (cameraSound (view)) << view.getYaw() << " " << view.getPitch() << " " << view.getRoll() << " " << view.getDepth();
    for (const auto* id : { "polar_sample_yaw", "polar_sample_pitch", "polar_sample_roll", "polar_sample_perspective", "polar_sample_3d" })
        EXPECT_TRUE (std::isfinite (parameters().getRawParameterValue (id)->load())) << id;
    inWindows.polarSample->setSize (448, 272);
    view.timerCallback();
    StereoDisplayTests::snapshotOnBlack (*inWindows.polarSample);
}

// The editor built on a host thread that holds the message-manager lock (as the Linux VST3
// wrapper builds it), with a stored 3D view and camera: the polar sample tile and window come
// up showing them, and nothing is written back to the host.
TEST_F (StereoDisplaysInEditor, BuiltOnAHostThreadTheStoredCameraShowsAndNothingIsWritten)
{
    const std::pair<const char*, float> stored[] = { { "polar_sample_3d", 1.0f }, { "polar_sample_yaw", 77.0f }, { "polar_sample_pitch", -33.0f },
        { "polar_sample_roll", 200.0f }, { "polar_sample_perspective", 2.2f } };
    for (const auto& [id, v] : stored)
        setParameter (id, v);
    // Lets the changes made by storing the values run out before the listener is added, so that
    // they are not counted as writes.
    pump (20);

    // Counts value changes and gestures alike, since a view that writes its camera back could do
    // either. The count is atomic because notifications may arrive on the host thread or the
    // message thread.
    struct Writes : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override { ++count; }
        std::atomic<int> count { 0 };
    } writes;
    for (const auto& entry : stored)
        parameters().getParameter (entry.first)->addListener (&writes);

    std::atomic<bool> built { false };
    std::thread host ([&]
        {
            // Obtaining this lock needs the message thread to give way, so the test's main thread
            // has to keep dispatching messages below. Joining straight away would leave both
            // threads waiting for each other.
            const juce::MessageManagerLock lock;
            editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
            processor->openPolarSampleWindow();
            built = true; });
    while (! built)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();

    auto* tile = containerOf<SharedPolarSampleContainer> (full().getGraphPanel()->findTile (GraphKind::polarSample)->getContent());
    auto* window = containerOf<SharedPolarSampleContainer> (processor->openPolarSampleWindow()->getGraph());
    ASSERT_TRUE (tile != nullptr && window != nullptr);
    // The tile was built with the editor and the window opened after it, so both ways of coming up
    // are checked against the stored values.
    for (auto* c : { tile, window })
    {
        auto& view = c->getDisplay();
        EXPECT_TRUE (pumpUntil ([&]
            { return view.getThreeDMode() == 1 && std::abs (view.getYaw() - 77.0f) < 0.051f && std::abs (view.getPitch() + 33.0f) < 0.051f
                     && std::abs (view.getRoll() - 200.0f) < 0.051f && std::abs (view.getDepth() - 2.2f) < 0.006f; }, 10000))
            << view.getThreeDMode() << " " << view.getYaw() << " " << view.getPitch() << " " << view.getRoll() << " " << view.getDepth();
        EXPECT_TRUE (view.getThreeDButton().getToggleState());
        // The panel's text is checked as well, because the camera could be right while its
        // controls still showed their defaults.
        EXPECT_EQ (view.getPerspectivePanel()->getYawRow().getValueLabel().getText(), "77.0");
    }
    // Gives a delayed write time to arrive before the count is read.
    pump (50);
    EXPECT_EQ (writes.count.load(), 0);
    // The listener is a local object, while the parameters belong to the processor, which outlives
    // it.
    for (const auto& entry : stored)
        parameters().getParameter (entry.first)->removeListener (&writes);
}

namespace
{
/** Marks a desktop window iconic as a window manager does when it minimises it (Xvfb runs
    none), and lets its peer notice. False when the display cannot be reached. */
bool markMinimised (juce::Component& window, bool minimised)
{
    auto* peer = window.getPeer();
    // The library is loaded at run time and its functions looked up by name, so the test needs
    // neither the X11 headers nor linking to it.
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (peer == nullptr || x11 == nullptr)
        return false;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using ChangeProperty = int (*) (void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int);
    using Sync = int (*) (void*, int);
    using CloseDisplay = int (*) (void*);
    auto openDisplay = (OpenDisplay) dlsym (x11, "XOpenDisplay");
    auto internAtom = (InternAtom) dlsym (x11, "XInternAtom");
    auto changeProperty = (ChangeProperty) dlsym (x11, "XChangeProperty");
    auto sync = (Sync) dlsym (x11, "XSync");
    auto closeDisplay = (CloseDisplay) dlsym (x11, "XCloseDisplay");
    // A connection of its own to the default display, apart from the one the window's peer uses.
    // Window ids are valid across connections, so the peer's handle can be used with it.
    auto* display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return false;
    const auto state = internAtom (display, "WM_STATE", 0);
    // Xlib takes 32-bit property data as an array of long, even where long has 64 bits. The second
    // element is the icon window, here none.
    const long data[2] = { minimised ? 3L : 1L, 0L }; // IconicState : NormalState
    changeProperty (display, (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), state, state, 32, 0 /* PropModeReplace */,
        reinterpret_cast<const unsigned char*> (data), 2);
    // Waits until the server has handled the change, so that the peer finds the new state when it
    // is made to look again below.
    sync (display, 0);
    closeDisplay (display);
    peer->handleMovedOrResized();
    return true;
}
} // namespace

// Guards against a minimised window costing the message thread: nothing tells a component of
// its window being minimised, so the containers and displays in a minimised graph window kept
// ticking although none of them was showing.
TEST_F (StereoDisplaysInEditor, AMinimisedWindowStopsItsStereoTimers)
{
    processor->prepareToPlay (48000.0, 512);
    auto* window = processor->openPolarSampleWindow();
    auto* container = containerOf<SharedPolarSampleContainer> (window->getGraph());
    ASSERT_NE (container, nullptr);
    pump (20);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 512; ++i)
        for (int ch = 0; ch < 2; ++ch)
            block.setSample (ch, i, 0.4f * (float) std::sin (0.1 * i + ch));
    processor->processBlock (block, midi);
    // The window's tick hands the block to the view, which is what starts the display's own timer;
    // the container's timer runs from being shown.
    window->tick();
    ASSERT_TRUE (container->isShowing());
    EXPECT_TRUE (container->isTickTimerRunning());
    EXPECT_TRUE (container->getDisplay().isTickTimerRunning());

    // No messages are pumped between this and the checks, so the timers must stop while the peer
    // handles the change.
    ASSERT_TRUE (markMinimised (*window, true));
    ASSERT_TRUE (window->isMinimised());
    ASSERT_FALSE (container->isShowing());
    EXPECT_FALSE (container->isTickTimerRunning());
    EXPECT_FALSE (container->getDisplay().isTickTimerRunning());
    EXPECT_FALSE (window->holdsDisplayConsumer()) << "a minimised window costs the audio thread nothing";

    ASSERT_TRUE (markMinimised (*window, false));
    ASSERT_TRUE (container->isShowing());
    // The container's timer comes back by itself on restoring, while the display's is expected
    // only after the next block and tick.
    EXPECT_TRUE (container->isTickTimerRunning());
    processor->processBlock (block, midi);
    window->tick();
    EXPECT_TRUE (container->getDisplay().isTickTimerRunning());
}

// The spectrum and spectrogram views skip asking whether they show on each host tick (a round
// trip to the window system): their timers must still stop when the window is minimised and
// run again when it is restored, and many ticks leave them running.
TEST_F (StereoDisplaysInEditor, AMinimisedWindowStopsItsSpectrumAndSpectrogramTimers)
{
    processor->prepareToPlay (48000.0, 512);
    auto* fftWindow = processor->openFFTWindow();
    auto* spectrogramWindow = processor->openSpectrogramWindow();
    auto* hostedSpectrum = dynamic_cast<HostedSpectrum*> (fftWindow->getGraph());
    auto* hostedSpectrogram = dynamic_cast<HostedSpectrogram*> (spectrogramWindow->getGraph());
    ASSERT_NE (hostedSpectrum, nullptr);
    ASSERT_NE (hostedSpectrogram, nullptr);
    auto& analyser = hostedSpectrum->getSpectrumContainer().getAnalyser();
    auto& spectrogram = hostedSpectrogram->getSpectrogramContainer().getSpectrogram();
    pump (20);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 512; ++i)
        for (int ch = 0; ch < 2; ++ch)
            block.setSample (ch, i, 0.4f * (float) std::sin (0.1 * i + ch));
    const auto tickBoth = [&]
    {
        processor->processBlock (block, midi);
        fftWindow->tick();
        spectrogramWindow->tick();
    };
    // Several ticks in a row, because the views must keep their timers running through repeated
    // ticks and not just start them on the first.
    for (int t = 0; t < 5; ++t)
        tickBoth();
    ASSERT_TRUE (analyser.isShowing());
    ASSERT_TRUE (spectrogram.isShowing());
    EXPECT_EQ (analyser.getRepaintIntervalMs(), 16);
    EXPECT_EQ (spectrogram.getRepaintIntervalMs(), SpectrogramComponent::repaintIntervalMs);

    // The two windows have different types, so they are cast to their common base to share one
    // loop.
    for (auto* window : { (juce::Component*) fftWindow, (juce::Component*) spectrogramWindow })
        ASSERT_TRUE (markMinimised (*window, true));
    ASSERT_FALSE (analyser.isShowing());
    // An interval of 0 stands for a stopped timer. No tick comes between the minimising and this
    // check, so the stop cannot depend on one.
    EXPECT_EQ (analyser.getRepaintIntervalMs(), 0);
    EXPECT_EQ (spectrogram.getRepaintIntervalMs(), 0);

    for (auto* window : { (juce::Component*) fftWindow, (juce::Component*) spectrogramWindow })
        ASSERT_TRUE (markMinimised (*window, false));
    ASSERT_TRUE (analyser.isShowing());
    // One block and tick for each window after the restore, after which both intervals must be
    // back at their full values.
    tickBoth();
    EXPECT_EQ (analyser.getRepaintIntervalMs(), 16);
    EXPECT_EQ (spectrogram.getRepaintIntervalMs(), SpectrogramComponent::repaintIntervalMs);
}

// The editor built on a host thread as the Linux VST3 wrapper builds it, with spectrum and
// spectrogram tiles in its column, played and then stopped: the views' paints through the
// window show the last frame, and they ask for nothing more.
TEST_F (StereoDisplaysInEditor, BuiltOnAHostThreadTheSpectrumTilesGoIdleOnceTheHostStops)
{
    // Replaces the stereo layout stored by the fixture, and has to come before the editor is
    // created below.
    storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::full,
        "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"spectrum\" region=\"column\"/>"
        "<Graph kind=\"spectrogram\" region=\"column\"/><Graph kind=\"metering\" region=\"column\"/></GraphLayout>");
    processor->prepareToPlay (48000.0, 512);
    std::atomic<bool> built { false };
    std::thread host ([&]
        {
            const juce::MessageManagerLock lock;
            editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
            built = true; });
    // Keeps dispatching so that the host thread can get the message-manager lock; the join comes
    // only after it has finished with the editor.
    while (! built)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    ASSERT_NE (editor, nullptr);
    WidgetTest::Window window (*editor);
    // Below the display's middle and left of where the pointer tests hover or park the pointer.
    window.getHost().setTopLeftPosition (20, 570);
    ASSERT_LT (window.getHost().getRight(), 1500);

    auto* column = full().getGraphPanel();
    ASSERT_NE (column, nullptr);
    auto* spectrumTile = column->findTile (GraphKind::spectrum);
    auto* spectrogramTile = column->findTile (GraphKind::spectrogram);
    ASSERT_TRUE (spectrumTile != nullptr && spectrogramTile != nullptr);
    auto& analyser = dynamic_cast<HostedSpectrum&> (*spectrumTile->getContent()).getSpectrumContainer().getAnalyser();
    auto& spectrogram = dynamic_cast<HostedSpectrogram&> (*spectrogramTile->getContent()).getSpectrogramContainer().getSpectrogram();
    // The tiles get their sizes and become visible through messages, so the test waits for views
    // large enough to paint before it counts anything.
    ASSERT_TRUE (pumpUntil ([&]
        { return analyser.isShowing() && spectrogram.isShowing() && analyser.getWidth() > 100 && spectrogram.getWidth() > 100; }));
    // Put in place of the view's cached image, where JUCE reports each repaint request, so
    // requests are counted even when they lead to no paint.
    auto* spectrumRequests = new RepaintRequests (analyser);
    analyser.setCachedComponentImage (spectrumRequests); // owned by the view
    auto* sliceRequests = new RepaintRequests (spectrogram);
    spectrogram.setCachedComponentImage (sliceRequests); // owned by the view

    auto* peer = window.getHost().getPeer();
    ASSERT_NE (peer, nullptr);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    long long frame = 0;
    // Runs for the given time by the wall clock, with or without audio. Stopping means that
    // processBlock is no longer called while messages and paints go on, as when a host stops.
    const auto runFor = [&] (int ms, bool playing)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // Two blocks are 1024 samples, about 21 ms at 48 kHz, for each 10 ms pump. The frame
            // count carries over, so the sine runs on without a jump.
            if (playing)
                for (int b = 0; b < 2; ++b, frame += 512)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 512; ++i)
                            block.setSample (ch, i, 0.3f * (float) std::sin (0.13 * (double) (frame + i) + ch));
                    processor->processBlock (block, midi);
                }
            pump (10);
            // Paints what is pending now, through the window, so that a view which asks for
            // another repaint from within its paint is caught.
            peer->performAnyPendingRepaintsNow();
        }
    };
    runFor (800, true);
    EXPECT_GT (spectrumRequests->asked, 0) << "frames came to the spectrum tile";
    EXPECT_GT (sliceRequests->asked, 0) << "rows came to the spectrogram tile";
    // Until neither has asked for 200 ms: a loaded machine may take a while to paint the last
    // frame. A view that never stops asking gives up after ten seconds.
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
    // Starting from -1, a value no count can have, makes the loop run at least once. It ends when
    // a 200 ms stretch leaves the sum of both counts unchanged.
    for (auto asked = -1; asked != spectrumRequests->asked + sliceRequests->asked && juce::Time::getMillisecondCounter() < giveUp;)
    {
        asked = spectrumRequests->asked + sliceRequests->asked;
        runFor (200, false);
    }
    // The counts gathered while playing are dropped, so that the silent second that follows is
    // judged alone.
    spectrumRequests->clear();
    sliceRequests->clear();
    runFor (1000, false);
    // On failure, the requested area is printed, which helps to find the part of the view that
    // keeps asking.
    EXPECT_EQ (spectrumRequests->asked, 0) << spectrumRequests->requested.toString().toStdString();
    EXPECT_EQ (sliceRequests->asked, 0) << sliceRequests->requested.toString().toStdString();
    // Takes the counters out while the views still exist. The views own them, so both pointers are
    // invalid after these calls.
    analyser.setCachedComponentImage (nullptr);
    spectrogram.setCachedComponentImage (nullptr);
}
