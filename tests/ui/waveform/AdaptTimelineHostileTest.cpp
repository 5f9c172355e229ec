/*
 * Drives the adapt timeline with values and call orders no well-behaved host would produce, and
 * checks what it shows, keeps and writes. Some tests push DspStateRecords straight into the
 * overlay of a TimelineTestHost. Others run a processor and let panel.tick() carry its display
 * rings into a WaveformContainer, then compare the model with the rings' sample counter. Painted
 * results are judged against a freshly built view, which has no older image to go on showing.
 * Language and theme outlive a single view, so the fixture puts both back after each test.
 */
#include "../../processor/AdaptiveEvaluationSupport.h"
#include "TimelineTestHost.h"
#include "support/ProcessorTestHelpers.h"
#include "ui/waveform/AdaptTimelineGeometry.h"
#include "ui/waveform/WaveformAdaptTimelineOverlayWidgets.h"
#include "ui/waveform/WaveformContainer.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

// The timeline as hosts and hostile input drive it: records no engine writes, hosts that build
// and tear the editor down on their own threads mid-run, damaged states and stalled views.
namespace
{
// 3.0e9 lies just past the int32_t limit of 2147483647, so it catches a conversion to int that the
// far larger values might also trip. The last four are finite and small: 2.6 and -0.7 need
// rounding, 7 is past the highest phase code of 3.
constexpr float hostileFloats[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1.0e30f, -1.0e30f, 3.0e9f,
    -3.0e9f, std::numeric_limits<float>::denorm_min(), 0.0f, 2.6f, -0.7f, 7.0f };
constexpr int32_t hostileInts[] = { std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), -1, 0, 1, 2, 3, 4, 7, 8, 99 };

/** A record whose every field comes from the tables above (flags with every bit set or not). */
DspStateRecord hostileRecord (std::mt19937& rng, uint64_t index)
{
    // Both helpers draw from the caller's generator, so a record depends on the seed and on how
    // many draws came before. Adding or moving a draw changes each later record of the run.
    auto f = [&rng] { return hostileFloats[rng() % std::size (hostileFloats)]; };
    auto n = [&rng] { return hostileInts[rng() % std::size (hostileInts)]; };
    DspStateRecord r;
    r.adaptiveDriveOffsetDb = f();
    r.stateCode = f();
    // The one field that is not hostile: the caller counts it up, so a test can tell which record
    // the model holds last.
    r.sampleIndex = index;
    for (auto& v : r.snapshotValues)
        v = f();
    // Half of the records set every flag bit through -1; the rest take a table entry, which can
    // itself be -1.
    r.eventFlags = (rng() & 1) != 0 ? -1 : n();
    r.snapshotCounter1 = n();
    r.rampEndReason = n();
    r.snapshotCounter2 = n();
    // The cast keeps the low eight bits, so the flag is any value from 0 to 255 and code that
    // compares it with 1 instead of testing for nonzero shows up.
    r.snapshotFlag1 = (uint8_t) rng();
    r.snapshotFlag2 = (uint8_t) rng();
    r.snapshotFlag3 = (uint8_t) rng();
    r.snapshotCounter3 = n();
    // Analyses that start and end every few records.
    r.snapshotFlag4 = (uint8_t) (rng() % 64 == 0 ? 0xff : 0);
    return r;
}

/** Alike to within the strip's kept image, whose partly redrawn edges may differ by a level. */
bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Right and bottom are exclusive. An empty area has no pixel to differ and so counts as the
    // same, which is why callers need a readout with a real size.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! WidgetTest::near (a.getPixelAt (x, y), b.getPixelAt (x, y), 2))
                return false;
    return true;
}

// Gives each test its own processor and undoes the language and theme changes the tests make. The
// tests with an AdaptiveTest::LevelingRun play run.p instead and leave this processor idle.
class HostileTimeline : public WidgetTest::WidgetFixture
{
protected:
    std::unique_ptr<YSRALimiterAudioProcessor> processor = TestHelpers::makeProcessor();

    void TearDown() override
    {
        // Runs even when an ASSERT has left the test early, so a test that stopped in German or in
        // the bright theme does not change what the next one reads or paints.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        WidgetTest::useDefaultTheme();
        WidgetTest::WidgetFixture::TearDown();
    }
};
} // namespace

// Checks the plot's code and the status label side by side, since the two must name the same
// phase. Codes are rounded to the nearest and held to 0 to 3: 2.6 gives 3, 1.4 gives 1, -3e9 gives
// 0. A NaN has no nearest end and reads as BASELINE.
TEST_F (HostileTimeline, HugePhaseCodesReadAsTheNearestEnd)
{
    // Regression: a code beyond the integer range was rounded first and overflowed, so the plot
    // drew a RAMP band and the status read "Re-ramp" for a record past BASELINE (and -3e9 read
    // as BASELINE).
    TimelineTestHost host (*processor);
    const auto& m = host.overlay.getModel();
    const struct
    {
        float phase;
        int code;
        const char* label;
    } cases[] = {
        { 1.0e30f, 3, "BASELINE" },
        { std::numeric_limits<float>::max(), 3, "BASELINE" },
        { 3.0e9f, 3, "BASELINE" },
        { 2.6f, 3, "BASELINE" },
        { 1.4f, 1, "HOLD" },
        { -3.0e9f, 0, "Re-ramp" },
        { -1.0e30f, 0, "Re-ramp" },
        { std::numeric_limits<float>::quiet_NaN(), 3, "BASELINE" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (AdaptTimelineGeometry::phaseCode (c.phase), c.code) << c.phase;
        EXPECT_EQ (m.phaseLabel (c.phase), juce::String (c.label)) << c.phase;
    }
}

TEST_F (HostileTimeline, SummaryReadoutShowsTheLastRecordsDriveAndLanguage)
{
    // Regression: the strip is kept as an image and its readout was repainted only when the
    // timeline's flags changed, so it went on showing the drive of an older record (and the
    // old language) while the drive moved outside an analysis.
    TimelineTestHost host (*processor, 600, 300);
    auto& o = host.overlay;
    // The readout's bounds are relative to the control strip, so the strip's own position is added
    // before the area is cut out of a picture of the whole host.
    const auto area = o.getSummaryReadout().getBoundsInParent() + o.getControlStrip().getPosition();
    // Paints the readout after three equal records. With a host passed in, the picture includes
    // whatever that host kept from earlier calls; with null, a new host is built and its picture
    // is the reference.
    auto readoutAfter = [this, area] (float drive, const char* language, TimelineTestHost* into)
    {
        // Declared outside the branch so that the new host lives until its picture has been taken
        // at the end of the lambda.
        std::unique_ptr<TimelineTestHost> fresh;
        if (into == nullptr)
            fresh = std::make_unique<TimelineTestHost> (*processor, 600, 300);
        auto& h = into != nullptr ? *into : *fresh;
        // The language is shared by all hosts, so it is loaded on each call, and localeChanged()
        // then tells this one overlay to take it up.
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        h.overlay.localeChanged();
        DspStateRecord r;
        r.stateCode = 1.0f;
        r.adaptiveDriveOffsetDb = drive;
        for (int i = 0; i < 3; ++i)
            h.overlay.pushDspState (true, r);
        WidgetTest::pump (20);
        return WidgetTest::snapshot (h).getClippedImage (area);
    };

    const auto first = readoutAfter (-3.5f, "en", &host);
    const auto later = readoutAfter (-9.25f, "en", &host);
    const auto expected = readoutAfter (-9.25f, "en", nullptr);
    // Guards the check that follows: if the two drives painted alike, a readout stuck at -3.5
    // would pass as well.
    ASSERT_FALSE (sameArea (first, expected, first.getBounds())) << "-3.5 and -9.2 read differently";
    EXPECT_TRUE (sameArea (later, expected, later.getBounds())) << "the readout shows -9.2 dB";
    // Has to come before the German call, which would turn HOLD into another word in this same
    // model.
    EXPECT_EQ (o.getModel().getSummaryText(), juce::String ("HOLD\n-9.2 dB"));

    // The drive stays at -9.25, so the word is the only thing that can differ from the English
    // picture.
    const auto german = readoutAfter (-9.25f, "de", &host);
    const auto freshGerman = readoutAfter (-9.25f, "de", nullptr);
    ASSERT_FALSE (sameArea (german, expected, german.getBounds())) << "HALTEN and HOLD read differently";
    EXPECT_TRUE (sameArea (german, freshGerman, german.getBounds())) << "the readout follows the language";
}

// Pushes more than 5000 random records in each of twelve rounds and changes rate, folding,
// evidence view, language, theme and size between them. The moduli 3, 4 and 5 make these changes
// meet in different combinations, and the fixed seed repeats the same run.
TEST_F (HostileTimeline, HostileRecordsAtEveryRateAndSize)
{
    TimelineTestHost host (*processor, 600, 300);
    auto& o = host.overlay;
    std::mt19937 rng (41);
    // Includes an empty and a one-pixel view, neighbouring sizes at 79 by 90 and 80 by 91, and
    // shapes far too large or too narrow. Twelve rounds over nine sizes visit the first three
    // twice.
    const int sizes[][2] = { { 0, 0 }, { 1, 1 }, { 79, 90 }, { 80, 91 }, { 120, 200 }, { 600, 300 }, { 1000, 720 }, { 2600, 1400 }, { 3, 2000 } };
    uint64_t index = 0;
    DspStateRecord last;
    for (int round = 0; round < 12; ++round)
    {
        o.setSampleRate (std::array<double, 4> { 44100.0, 96000.0, 192000.0, 48000.0 }[(size_t) round % 4]);
        // Odd amounts, with the host's block missing now and then.
        for (int i = 0; i < 1024 * 5 + 7 * round; ++i)
        {
            const auto has = (rng() & 7) != 0;
            // Drawn and counted even when the block is missing, and still handed over with has set
            // to false. The model must ignore its content: if it took the index of an absent
            // record, the sampleCounter check below would fail whenever the last push of a round
            // was absent.
            const auto r = hostileRecord (rng, index++);
            if (has)
                last = r;
            o.pushDspState (has, r);
        }
        const auto& m = o.getModel();
        // Random phases and flags make edges on a large share of the records, far more than the
        // list may hold, so this checks the trimming and not just a short list.
        ASSERT_LE (m.getEvents().size(), (size_t) AdaptTimelineModel::maxEvents);
        EXPECT_EQ (m.current().sampleCounter, last.sampleIndex);
        if (round % 3 == 0)
            o.toggleExpanded();
        if (round % 5 == 0)
            o.toggleAdvanced();
        if (round % 4 == 1)
        {
            // The button is set without a notification and the handler called directly, so the
            // view toggles once and finds the button in the state a click would leave.
            o.getEvidenceButton().setToggleState (! o.getEvidenceButton().getToggleState(), juce::dontSendNotification);
            o.toggleEvidenceView();
        }
        if (round % 4 == 2)
        {
            // Language and theme change mid-run.
            LocaleManager::getInstance().loadEmbeddedLanguage (std::array<const char*, 7> { "en", "ru", "jp", "pt", "de", "es", "fr" }[rng() % 7]);
            o.localeChanged();
            if ((rng() & 1) != 0)
                WidgetTest::useBrightTheme();
            else
                WidgetTest::useDefaultTheme();
            o.refreshTheme();
        }
        o.setTransportView ((double) (rng() % 70), (rng() & 1) != 0, (rng() & 1) != 0 ? 1.0e9 : (double) (rng() % 100));
        const auto* s = sizes[(size_t) round % std::size (sizes)];
        host.setSize (s[0], s[1]);
        // An empty component has no image to take, so the 0 by 0 round only tests the layout.
        if (s[0] > 0 && s[1] > 0)
            EXPECT_EQ (WidgetTest::snapshot (host).getWidth(), s[0]);
        if (o.getEvidenceView().isVisible())
            EXPECT_EQ (o.getEvidenceView().createComponentSnapshot (o.getEvidenceView().getLocalBounds()).getWidth(), o.getEvidenceView().getWidth());
        WidgetTest::pump (1);
    }
}

// Opens the view on values its rows cannot show exactly, puts it through resizes, themes and
// languages, and demands that no parameter changes. A row that wrote its rounded display value
// back would, for example, turn a count of 16 into 10.
TEST_F (HostileTimeline, OpeningResizingThemesAndLanguagesWriteNoParameter)
{
    // Values the rows cannot show exactly (a count past the row's 10, a baseline between two
    // items, values between the rows' steps) stay as the host left them.
    const std::pair<const char*, float> values[] = { { "adaptGrEngagementEvals", 16.0f }, { "adaptBaselineMs", 7000.0f },
        { "adaptTargetPercent", 1.375f }, { "peakAdaptThreshold", 0.9995f }, { "adaptMaxDriveDb", 12.25f }, { "adaptRampRateDbSec", 0.15f } };
    for (const auto& [id, v] : values)
        TestHelpers::setPlain (*processor, id, v);
    // Lets the notifications of the writes above run out before the listener is added, so they are
    // not counted as the view's.
    WidgetTest::pump (50);
    // Read back rather than copied from the table, so any rounding by the parameters themselves
    // does not look like a write by the view.
    std::vector<float> before;
    for (const auto& [id, v] : values)
        before.push_back (TestHelpers::plain (*processor, id));

    // Counts value changes and also the start of gestures, since a gesture alone would already
    // tell a host that the user is editing. The counter is atomic because JUCE may call processor
    // listeners from any thread.
    struct Counter : juce::AudioProcessorListener
    {
        std::atomic<int> changes { 0 };
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++changes; }
    } counter;
    // Added before the host is built and removed after the block has destroyed it, so writes made
    // while opening or closing count too.
    processor->addListener (&counter);
    {
        TimelineTestHost host (*processor, 1000, 720);
        auto& o = host.overlay;
        WidgetTest::pump (100);
        o.expandTimeline();
        o.toggleAdvanced();
        for (const auto& [w, h] : { std::pair<int, int> { 300, 400 }, { 0, 0 }, { 120, 91 }, { 1000, 720 } })
            host.setSize (w, h);
        WidgetTest::useBrightTheme();
        o.refreshTheme();
        for (const auto* language : { "de", "jp", "en" })
        {
            LocaleManager::getInstance().loadEmbeddedLanguage (language);
            o.localeChanged();
        }
        WidgetTest::snapshot (host);
        // Gives delayed work a chance to run while the overlay still exists and the listener still
        // counts.
        WidgetTest::pump (200);
    }
    processor->removeListener (&counter);
    EXPECT_EQ (counter.changes.load(), 0);
    for (size_t i = 0; i < std::size (values); ++i)
        EXPECT_EQ (TestHelpers::plain (*processor, values[i].first), before[i]) << values[i].first;
}

// Four threads share one processor: the feed plays audio, one thread keeps requesting resets, one
// builds, fills and destroys editors, and this one pumps messages. Afterwards the audio side must
// have run without allocating, and a new view must show legal values.
TEST_F (HostileTimeline, EditorChurnDamagedStatesAndResetsOnHostThreadsWhileARunPlays)
{
    AdaptiveTest::LevelingRun run (0);
    run.p->setRateAndBufferSizeDetails (96000.0, 512);
    run.p->prepareToPlay (96000.0, 512);
    YSRALimiterAudioProcessor::DisplayConsumer consumer (*run.p);

    // A saved state with the timeline's values damaged: not numbers, huge, negative, a choice
    // index past its list.
    juce::MemoryBlock saved;
    run.p->getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    // getXmlFromBinary returns null for data that is not in JUCE's binary XML format, and spoil()
    // below needs a real element.
    ASSERT_NE (xml, nullptr);
    const std::pair<const char*, const char*> damage[] = { { "adaptGrEngagementEvals", "1e30" }, { "adaptBaselineMs", "nan" },
        { "adaptShadowAnalysisMode", "7" }, { "adaptTargetPercent", "-5" }, { "adaptMaxDriveDb", "inf" }, { "adaptWeightBRms", "-1e300" } };
    int damaged = 0;
    // A std::function because the walk calls itself for each child, which a plain lambda cannot do
    // by name.
    std::function<void (juce::XmlElement&)> spoil = [&] (juce::XmlElement& e)
    {
        if (e.hasTagName ("PARAM"))
            for (const auto& [id, text] : damage)
                if (e.getStringAttribute ("id") == id)
                {
                    e.setAttribute ("value", text);
                    ++damaged;
                }
        for (auto* child : e.getChildIterator())
            spoil (*child);
    };
    spoil (*xml);
    // Proves that the damage reached the state: an id missing from the saved XML would leave its
    // parameter intact and the test would pass without testing it.
    ASSERT_EQ (damaged, (int) std::size (damage));
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    // Block lengths change from call to call, with 0 and 1 among them, and none exceeds the 512
    // samples prepared above.
    AdaptiveTest::AudioThreadFeed feed (run, { 512, 1, 37, 0, 511, 300, 2 });
    std::atomic<bool> done { false };
    std::thread resetter ([&]
        {
        while (! done.load())
        {
            run.p->requestInputLevelingReset();
            std::this_thread::yield();
        } });
    std::thread hostThread ([&]
        {
        for (int i = 0; i < 8; ++i)
        {
            // Declared outside the locked blocks because the editor must survive the unlocked
            // stretches between them.
            std::unique_ptr<juce::Component> parent;
            std::unique_ptr<WaveformContainer> panel;
            {
                // JUCE components may be touched off the message thread only while this lock is
                // held. It is granted by the message thread, which is why the test pumps below
                // instead of going straight to join().
                const juce::MessageManagerLock lock;
                parent = std::make_unique<juce::Component>();
                panel = std::make_unique<WaveformContainer> (run.p->getParameters(), *run.p);
                parent->setBounds (0, 0, 1000, 720);
                parent->addAndMakeVisible (*panel);
                panel->setBounds (parent->getLocalBounds());
                panel->getOverlay().expandTimeline();
            }
            // Called without the message lock, with the editor open and audio playing, as a host
            // may restore a state from its own thread.
            run.p->setStateInformation (state.getData(), (int) state.getSize());
            // Each tick takes and releases the lock again, so messages and resets can fall between
            // two ticks. Every fifth one also paints: four paints per editor, 32 over the eight
            // rounds.
            for (int k = 0; k < 20; ++k)
            {
                const juce::MessageManagerLock lock;
                panel->tick();
                if (k % 5 == 0)
                    parent->createComponentSnapshot (parent->getLocalBounds());
            }
            // Locals die in reverse order, so this lock would be gone before the two pointers are
            // destroyed. The explicit resets keep the destruction under the lock, child before
            // parent.
            const juce::MessageManagerLock lock;
            panel.reset();
            parent.reset();
        }
        done = true; });
    // Pumping is what lets the host thread obtain its locks; waiting in join() here would block
    // both threads for good.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return done.load(); }, 120000));
    // The host thread sets done as its last step, and that flag also ends the resetter's loop, so
    // both joins return.
    hostThread.join();
    resetter.join();
    feed.stop();
    // Without a played block the allocation count below would be zero for no good reason.
    EXPECT_GT (feed.blocks.load(), 0);
    EXPECT_EQ (feed.allocations.load(), 0u);

    // What the damaged state left, shown by a fresh view: legal values, the count unclamped.
    WidgetTest::pump (100);
    juce::Component parent;
    WaveformContainer panel (run.p->getParameters(), *run.p);
    parent.setBounds (0, 0, 1000, 720);
    parent.addAndMakeVisible (panel);
    panel.setBounds (parent.getLocalBounds());
    WidgetTest::pump (100);
    auto& o = panel.getOverlay();
    const auto evals = TestHelpers::plain (*run.p, "adaptGrEngagementEvals");
    // A NaN fails both comparisons, so this also rejects a count that is not a number.
    EXPECT_TRUE (evals >= 1.0f && evals <= 16.0f) << evals;
    // The row shows at most 10 while the parameter may hold up to 16: a stored 16 reads as "10"
    // and must remain 16.
    EXPECT_EQ (o.getRow (WaveformAdaptTimelineOverlay::Row::grCount).valueLabel.getText(),
        juce::String (juce::jlimit (1, 10, (int) std::lround (evals))));
    EXPECT_EQ (TestHelpers::plain (*run.p, "adaptGrEngagementEvals"), evals) << "opening the view wrote nothing";
    for (auto* row : { &o.getBaselineRow(), &o.getShadowModeRow() })
    {
        const auto i = row->dropDown->getSelectedIndex();
        EXPECT_TRUE (i >= 0 && i < (int) row->values.size()) << i;
    }
    for (const auto& [id, text] : damage)
        EXPECT_TRUE (std::isfinite (TestHelpers::plain (*run.p, id))) << id;
}

// Plays without ticking until the view has fallen far behind, then lets records flow and expects
// the timeline to end on the newest sample. Three rounds show that it recovers from a second and
// third stall too.
TEST_F (HostileTimeline, StalledViewsAt192kCatchUpWithTheNewestRecord)
{
    // A message thread stalled for two seconds at 192 kHz laps both rings; once records flow
    // again the timeline holds the newest record's state, in step with the waveform.
    AdaptiveTest::LevelingRun run (1);
    run.p->setRateAndBufferSizeDetails (192000.0, 512);
    run.p->prepareToPlay (192000.0, 512);
    YSRALimiterAudioProcessor::DisplayConsumer consumer (*run.p);
    juce::Component parent;
    WaveformContainer panel (run.p->getParameters(), *run.p);
    parent.setBounds (0, 0, 1000, 720);
    parent.addAndMakeVisible (panel);
    panel.setBounds (parent.getLocalBounds());
    const auto& m = panel.getOverlay().getModel();
    for (int round = 0; round < 3; ++round)
    {
        // 750 blocks of 512 samples are 384000 samples, two seconds at 192 kHz.
        for (int b = 0; b < 750; ++b)
            run.processBlock();
        const auto before = m.getPointCount();
        for (int b = 0; b < 8; ++b)
        {
            run.processBlock();
            // Ticks until the waveform reader has caught up. The limit of 50 ends the test with a
            // failed check instead of a hang if it does not.
            for (int i = 0; i < 50 && run.p->getDisplayRings().waveformFifo.getNumReady (WaveformContainer::waveformReader) > 0; ++i)
                panel.tick();
        }
        WidgetTest::snapshot (parent);
        // The counter holds the index of the next sample, so the newest record carries one less.
        EXPECT_EQ (m.current().sampleCounter, run.p->getDisplayRings().displaySampleCounter.load() - 1) << round;
        EXPECT_GT (m.getPointCount(), before) << round;
    }
}

TEST (HostileEvidence, AFullHistoryDrawsItsExtremesAtACostTheWidthBounds)
{
    // Regression: every point of a snapshot went into each strip's line, so an evidence view of
    // a long history (up to 240000 points, fifteen strips) took a second to paint, on every
    // repaint of the overlay beneath it.
    StripGraphComponent strip;
    strip.setXRange (0.0f, 10.0f);
    strip.setYRange (-1.0f, 3.0f);
    const auto plot = StripGraphComponent::plotArea (921, 42);
    // Maps a value to its pixel on the -1 to 3 scale set above: -1 lands on the bottom edge, 3 on
    // the top, and 2 three quarters of the way up.
    auto pixelY = [plot] (float v) { return plot.getBottom() - plot.getHeight() * (v + 1.0f) / 4.0f; };
    constexpr size_t n = 240000;

    StripSeries byIndex, byDrive;
    for (size_t i = 0; i < n; ++i)
    {
        // A wave between 0.4 and 0.6 with two single outliers. Some 260 points share a pixel
        // column, so thinning that took each nth point would almost surely lose both.
        byIndex.yValues.push_back (i == 123457 ? 2.0f : i == 200001 ? -0.5f : 0.5f + 0.1f * std::sin ((float) i * 0.05f));
        // A drive that ramps, then holds for most of the run, then steps back.
        byDrive.xValues.push_back (i < n / 4 ? 8.0f * (float) i / (float) (n / 4) : i < n - 10 ? 8.0f : 3.0f);
    }
    // Same values against a different x: one series spreads evenly by index, the other piles about
    // three quarters of its points onto x = 8.
    byDrive.yValues = byIndex.yValues;

    for (const auto* series : { &byIndex, &byDrive })
    {
        const auto path = strip.makeSeriesPath (*series, plot);
        size_t points = 0;
        juce::Point<float> first, last;
        // For the start and line elements of a path, x1 and y1 hold the point reached.
        for (juce::Path::Iterator it (path); it.next();)
        {
            const juce::Point<float> p { it.x1, it.y1 };
            if (points++ == 0)
                first = p;
            last = p;
        }
        EXPECT_LE (points, (size_t) (4 * ((int) plot.getWidth() + 2))) << "at most four points per pixel column";
        EXPECT_GT (points, 100u);
        const auto bounds = path.getBounds();
        // Pixel rows grow downwards, so the top of the bounds belongs to the highest value.
        EXPECT_NEAR (bounds.getY(), pixelY (2.0f), 0.01f) << "the one high point is kept";
        EXPECT_NEAR (bounds.getBottom(), pixelY (-0.5f), 0.01f) << "the one low point is kept";
        EXPECT_NEAR (first.y, pixelY (series->yValues.front()), 0.01f);
        EXPECT_NEAR (last.y, pixelY (series->yValues.back()), 0.01f);
        EXPECT_NEAR (first.x, plot.getX(), 0.01f);
        // The index series ends at the right edge; the drive series ends at 3 on a scale of 0 to
        // 10, hence 0.3 of the width.
        EXPECT_NEAR (last.x, series == &byIndex ? plot.getRight() : plot.getX() + plot.getWidth() * 0.3f, 0.01f);
    }
}

TEST_F (HostileTimeline, FoldedReadoutsMarkerFollowsTheMaximumDrive)
{
    // Regression: the marker of the folded readout stayed where the old maximum put it.
    auto folded = [this] (float maxDrive)
    {
        // Set before the host is built, so a new host never knew another maximum and can serve as
        // the reference.
        TestHelpers::setPlain (*processor, "adaptMaxDriveDb", maxDrive);
        auto h = std::make_unique<TimelineTestHost> (*processor, 600, 300);
        DspStateRecord r;
        // The same drive under both maxima: 6 dB is half of 12 but a quarter of 24.
        r.adaptiveDriveOffsetDb = 6.0f;
        r.snapshotFlag4 = 1;
        for (int i = 0; i < 2048; ++i)
            h->overlay.pushDspState (true, r);
        r.snapshotFlag4 = 0;
        r.snapshotCounter3 = 10;
        r.stateCode = 1.0f;
        h->overlay.pushDspState (true, r);
        // An analysis followed by a record with a count of 10 has engaged the model; three seconds
        // later the next record folds it.
        h->clockMs += 3000.0;
        h->overlay.pushDspState (true, r);
        return h;
    };
    auto host = folded (12.0f);
    auto& o = host->overlay;
    ASSERT_TRUE (o.getModel().flags.autoCollapsed);
    ASSERT_TRUE (o.getSummaryReadout().isMarkerShown());
    const auto area = o.getSummaryReadout().getBoundsInParent() + o.getControlStrip().getPosition();
    WidgetTest::pump (20);
    const auto before = WidgetTest::snapshot (*host).getClippedImage (area);

    // No record follows this change, so the marker can only move if the overlay reacts to the
    // parameter itself.
    TestHelpers::setPlain (*processor, "adaptMaxDriveDb", 24.0f);
    WidgetTest::pump (50);
    const auto after = WidgetTest::snapshot (*host).getClippedImage (area);
    auto fresh = folded (24.0f);
    WidgetTest::pump (20);
    const auto expected = WidgetTest::snapshot (*fresh).getClippedImage (area);
    ASSERT_FALSE (sameArea (before, expected, before.getBounds())) << "the marker sits lower under a higher maximum";
    EXPECT_TRUE (sameArea (after, expected, after.getBounds()));
}

TEST_F (HostileTimeline, OddHostBlocksAtEachRateGiveOnePointPer1024Samples)
{
    for (const auto rate : { 44100.0, 96000.0, 192000.0 })
    {
        AdaptiveTest::LevelingRun run (1);
        run.p->setRateAndBufferSizeDetails (rate, 1024);
        run.p->prepareToPlay (rate, 1024);
        YSRALimiterAudioProcessor::DisplayConsumer consumer (*run.p);
        juce::Component parent;
        WaveformContainer panel (run.p->getParameters(), *run.p);
        parent.setBounds (0, 0, 1000, 720);
        parent.addAndMakeVisible (panel);
        panel.setBounds (parent.getLocalBounds());
        const auto& m = panel.getOverlay().getModel();
        // The counter need not start at zero, so the checks below use the distance from here.
        const auto start = run.p->getDisplayRings().displaySampleCounter.load();

        // One pass over the table is 2277 samples. The 600 blocks make 66 passes and six more
        // blocks, 151858 samples in all: 148 points of 1024 records and 306 records left over.
        const int sizes[] = { 1, 0, 37, 511, 1024, 3, 0, 1, 700 };
        juce::AudioBuffer<float> block (2, 1024);
        int64_t samples = 0;
        for (int b = 0; b < 600; ++b)
        {
            const auto n = sizes[(size_t) b % std::size (sizes)];
            // The last argument keeps the 1024-sample allocation, so only the visible length
            // changes, down to zero.
            block.setSize (2, n, false, false, true);
            run.noise.fill (block);
            run.p->processBlock (block, run.midi);
            samples += n;
            for (int i = 0; i < 50 && run.p->getDisplayRings().waveformFifo.getNumReady (WaveformContainer::waveformReader) > 0; ++i)
                panel.tick();
        }
        EXPECT_EQ (run.p->getDisplayRings().displaySampleCounter.load() - start, (uint64_t) samples) << rate;
        // Whole points and the unfinished rest together must account for each sample: one lost or
        // doubled record at a block border would break the sum.
        EXPECT_EQ (m.getPointCount() * AdaptTimelineModel::recordsPerPoint + m.getSubSampleCounter(), samples) << rate;
        EXPECT_EQ (m.current().sampleCounter, start + (uint64_t) samples - 1) << rate;
    }
}
