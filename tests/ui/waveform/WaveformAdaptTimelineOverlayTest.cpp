/*
 * Drives the timeline overlay on a real processor and checks the three ways it is fed: parameters,
 * state records and user input. Parameter changes reach the rows and drop-downs, and edits travel
 * back to the parameters, partly through a poll that needs the message loop pumped. State records
 * pushed into the overlay build up the model's history, one point per 1024 records, and the
 * model's flags decide whether the timeline is open, engaged or folded. The picture tests compare
 * an overlay that has painted before with a new one given the same records, so both feeds must be
 * identical.
 */
#include "TimelineTestHost.h"
#include "support/BareProcessor.h"
#include "support/ProcessorTestHelpers.h"
#include "ui/waveform/AdaptTimelineGeometry.h"
#include "ui/waveform/WaveformAdaptTimelineOverlayWidgets.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <thread>

namespace
{
using Overlay = WaveformAdaptTimelineOverlay;
using Row = Overlay::Row;

/** A tree without any of the timeline's parameters. */
struct BareProcessorTree
{
    // Declared before the tree because the tree is built on a reference to it; members are
    // destroyed in reverse, so the owner also outlives the tree.
    BareProcessor owner;
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "Parameters", {} };
};

class TimelineOverlay : public WidgetTest::WidgetFixture
{
protected:
    // The order of these three members matters: the host is built on the processor, and the
    // overlay reference points into the host. After TearDown() resets the host, the reference must
    // not be used.
    std::unique_ptr<YSRALimiterAudioProcessor> processor = TestHelpers::makeProcessor();
    std::unique_ptr<TimelineTestHost> host = std::make_unique<TimelineTestHost> (*processor);
    Overlay& overlay = host->overlay;

    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        overlay.localeChanged();
    }

    void TearDown() override
    {
        // The language belongs to a shared manager and not to the overlay, so a test that loaded
        // another one would otherwise pass it on to the next test.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        host.reset();
        WidgetTest::WidgetFixture::TearDown();
    }

    void setPlain (const char* id, float v) { TestHelpers::setPlain (*processor, id, v); }
    float plain (const char* id) { return TestHelpers::plain (*processor, id); }
    juce::String valueText (Row r) { return overlay.getRow (r).valueLabel.getText(); }

    /** Records that run an analysis, then engage it. */
    void analyseThenEngage()
    {
        DspStateRecord r;
        r.snapshotFlag4 = 1;
        r.stateCode = 0.0f;
        // 4096 records make four history points of 1024 each. The drive climbs from 0 to about 4.1
        // dB, while values 2 and 8 are the drive and the acceleration of one lane, six places
        // apart.
        for (int i = 0; i < 4096; ++i)
        {
            r.adaptiveDriveOffsetDb = (float) i / 1000.0f;
            r.snapshotValues[2] = 1.0f + (float) i / 2000.0f;
            r.snapshotValues[8] = std::sin ((float) i / 300.0f);
            overlay.pushDspState (true, r);
        }
        r.snapshotFlag4 = 0;
        // Ten is what engagementRequirement() gives for a saved 16 in the GR count test, so the
        // count is high enough without changing the parameter first.
        r.snapshotCounter3 = 10;
        r.stateCode = 1.0f;
        overlay.pushDspState (true, r);
    }
};
} // namespace

TEST_F (TimelineOverlay, RowsShowAndWriteTheirParameters)
{
    // The label is read straight afterwards without pumping, so a change made on this thread has
    // to reach the row at once. The parameter is a factor and the row shows percent: 1.37 becomes
    // 137%.
    setPlain ("adaptTargetPercent", 1.37f);
    EXPECT_EQ (valueText (Row::targetPercent), juce::String ("137%"));

    auto& target = overlay.getRow (Row::targetPercent);
    // The slider works in percent like the label, so 50 has to arrive in the parameter as 0.5. The
    // write is waited for by pumping, not expected at once.
    target.slider.setValue (50.0, juce::sendNotificationSync);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return std::abs (plain ("adaptTargetPercent") - 0.5f) < 1.0e-4f; }));

    target.valueLabel.setText ("150", juce::sendNotificationSync);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return std::abs (plain ("adaptTargetPercent") - 1.5f) < 1.0e-4f; }));
    EXPECT_EQ (valueText (Row::targetPercent), juce::String ("150%"));

    target.valueLabel.setText ("loud", juce::sendNotificationSync);
    // Leaves time for a wrong write to arrive before the parameter is checked for being unchanged.
    WidgetTest::pump (20);
    EXPECT_EQ (valueText (Row::targetPercent), juce::String ("150%")) << "text without digits restores the value";
    EXPECT_NEAR (plain ("adaptTargetPercent"), 1.5f, 1.0e-4f);

    struct Case
    {
        Row row;
        const char* id;
        float value;
        const char* text;
    };
    // Each row has its own unit and number of decimals: the peak threshold 0.95 is shown with
    // four, the velocity floor 0.12 with three and the interval of 50 ms with none.
    const Case cases[] = { { Row::weightBRms, "adaptWeightBRms", 0.7f, "0.70x" }, { Row::bend, "adaptAccelThreshold", 1.7f, "1.70" },
        { Row::maxDrive, "adaptMaxDriveDb", 12.0f, "12.0 dB" }, { Row::rampRate, "adaptRampRateDbSec", 0.5f, "0.5 dB/s" },
        { Row::evalInterval, "adaptEvalIntervalMs", 50.0f, "50 ms" }, { Row::peakThreshold, "peakAdaptThreshold", 0.95f, "0.9500" },
        { Row::velocityFloor, "adaptVelocityFloor", 0.12f, "0.120" }, { Row::grThreshold, "adaptGrEngagementDb", 0.07f, "0.07 dB" } };
    for (const auto& c : cases)
    {
        setPlain (c.id, c.value);
        EXPECT_EQ (valueText (c.row), juce::String (c.text)) << c.id;
    }
}

TEST_F (TimelineOverlay, GrCountShowsTheClampedRequirementButNeverWritesIt)
{
    // Regression: opening a view pulled a saved 16 back to 10 and dirtied the host's project.
    setPlain ("adaptGrEngagementEvals", 16.0f);
    // A new overlay is built after the parameter is set, because opening a view on a saved value
    // is the case under test. Pumping then gives its poll a chance to write back, which must not
    // happen.
    TimelineTestHost second (*processor);
    WidgetTest::pump (50);
    EXPECT_EQ (second.overlay.getRow (Row::grCount).valueLabel.getText(), juce::String ("10"));
    EXPECT_FLOAT_EQ (plain ("adaptGrEngagementEvals"), 16.0f);
    EXPECT_EQ (second.overlay.getModel().engagementRequirement(), 10);

    // A change made by the user on the slider does go to the parameter, in contrast to the
    // clamping on display.
    second.overlay.getRow (Row::grCount).slider.setValue (4.0, juce::sendNotificationSync);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return plain ("adaptGrEngagementEvals") == 4.0f; }));
}

TEST_F (TimelineOverlay, DropdownsFollowTheirParametersAndAutomationFromAnotherThread)
{
    auto selected = [] (Overlay::AdvancedDropdownRow& r) { return r.dropDown->getSelectedIndex(); };
    // Neither value is one of the listed windows: both have to select item 2, the 5 sec entry, and
    // not leave the box without a selection.
    for (const auto ms : { 7000.0f, 7500.0f })
    {
        setPlain ("adaptBaselineMs", ms);
        ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return selected (overlay.getBaselineRow()) == 2; })) << ms;
    }
    juce::StringArray shown;
    for (const auto& item : overlay.getBaselineRow().items)
        shown.add (item);
    EXPECT_EQ (overlay.getBaselineRow().label.getText() + ": " + shown[2], juce::String ("BASELINE: 5 sec"));

    // Called directly, as the drop-down would report a pick. The parameter is read without
    // pumping, so this path writes immediately.
    overlay.dropDownSelectionChanged (overlay.getShadowModeRow().dropDown.get(), 0);
    EXPECT_EQ (plain ("adaptShadowAnalysisMode"), 0.0f);
    overlay.dropDownSelectionChanged (overlay.getShadowModeRow().dropDown.get(), 5); // out of range: ignored
    overlay.dropDownSelectionChanged (nullptr, 1); // not one of the rows: ignored
    EXPECT_EQ (plain ("adaptShadowAnalysisMode"), 0.0f);

    // Automation arrives on another thread: nothing is posted from there, the poll picks it up.
    std::thread automation ([this] { setPlain ("adaptBaselineMs", 30000.0f); });
    // Joining first means the parameter already has its new value when pumping begins. What is
    // then waited for is the overlay noticing it on the message thread.
    automation.join();
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return selected (overlay.getBaselineRow()) == 5; }));
}

TEST_F (TimelineOverlay, MissingParametersLeaveControlsInert)
{
    // The tree holds no parameters, so each lookup by the overlay comes back empty, and the second
    // argument is an empty reset callback. Building, selecting and clicking must all get through
    // without either of them.
    BareProcessorTree bare;
    Overlay lone (bare.tree, {});
    lone.setBounds (0, 0, 600, 300);
    EXPECT_EQ (lone.getRow (Row::targetPercent).slider.getValue(), 0.0);
    EXPECT_EQ (lone.getRow (Row::grCount).defaultValue, 1.0);
    lone.dropDownSelectionChanged (lone.getBaselineRow().dropDown.get(), 1);
    lone.getResetButton().triggerClick(); // no reset callback: nothing happens
    WidgetTest::pump (10);
    // With no parameter to read, the model still asks for 2 evaluations, although the row's own
    // default above is 1.
    EXPECT_EQ (lone.getModel().engagementRequirement(), 2);
}

TEST_F (TimelineOverlay, StripStatesAndHitTest)
{
    const auto strip = overlay.getControlStrip().getBounds();
    // In the 600 x 300 host this leaves 12 px free on the right and 32 px below. The points tested
    // next follow from it: (100, 230) is inside, (100, 100) lies above the strip and (10, 230)
    // left of it.
    EXPECT_EQ (strip, juce::Rectangle<int> (67, 218, 521, 50));
    EXPECT_TRUE (overlay.getRow (Row::targetPercent).isVisible());
    EXPECT_FALSE (overlay.getRow (Row::grThreshold).isVisible());
    EXPECT_FALSE (overlay.getBaselineRow().isVisible());

    EXPECT_TRUE (overlay.hitTest (100, 230));
    EXPECT_FALSE (overlay.hitTest (100, 100)) << "the plot above is the host's";
    EXPECT_FALSE (overlay.hitTest (10, 230));

    overlay.toggleAdvanced();
    EXPECT_TRUE (overlay.getRow (Row::weightCMom).isVisible());
    EXPECT_TRUE (overlay.getBaselineRow().isVisible());
    EXPECT_TRUE (overlay.getPeakGateToggle().isVisible());
    EXPECT_EQ (overlay.getControlStrip().getHeight(), 113) << "all the area there is";

    // Disabling has to end mouse handling as well as drawing: the point that hit the strip before
    // must now fall through to whatever lies below.
    overlay.setOverlayEnabled (false);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.getControlStrip().isVisible());
    EXPECT_FALSE (overlay.hitTest (100, 230));
    overlay.setOverlayEnabled (true);
    EXPECT_TRUE (overlay.getControlStrip().isVisible());
}

TEST_F (TimelineOverlay, CompactLabelsInANarrowRowInEveryLanguage)
{
    for (int language = 0; language < 7; ++language)
    {
        SCOPED_TRACE (language);
        setCurrentLanguageIndex (processor->getParameters(), language);
        // The list must keep the order of the language indices, since the index goes into the
        // parameters and the code into the locale manager, and both have to mean the same
        // language.
        LocaleManager::getInstance().loadEmbeddedLanguage (juce::StringArray { "en", "ru", "jp", "pt", "de", "es", "fr" }[language]);
        overlay.localeChanged();
        for (int r = 0; r < Overlay::rowCount; ++r)
        {
            auto& row = overlay.getRow ((Row) r);
            // At 60 px there is no room for long names, so this exercises the compact label of
            // each row. A text starting with a bracket counts as a failed lookup for either label.
            row.setBounds (0, 0, 60, 30);
            EXPECT_FALSE (row.nameLabel.getText().startsWith ("[")) << row.fullLabel;
            EXPECT_FALSE (row.compactLabel.startsWith ("[")) << row.fullLabel;
        }
        auto& weight = overlay.getRow (Row::weightA1Mom);
        weight.setBounds (0, 0, 120, 30);
        EXPECT_FALSE (overlay.getTooltip().isEmpty());
        EXPECT_NE (overlay.getBaselineRow().getTooltip().indexOf ("60"), -1) << "the baseline window, not a threshold";
    }
    setCurrentLanguageIndex (processor->getParameters(), 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    overlay.localeChanged();

    // A 120-wide row whose value text takes 64 px: the name gets 60 and a long one goes compact.
    auto& row = overlay.getRow (Row::weightA1Mom);
    row.setLabels ("A1 MOMENTARY WEIGHT", "A-MOM");
    row.setBounds (0, 0, 120, 30);
    EXPECT_EQ (row.nameLabel.getText(), juce::String ("A-MOM"));
    row.setLabels ("A1", "A-MOM");
    EXPECT_EQ (row.nameLabel.getText(), juce::String ("A1"));
}

TEST_F (TimelineOverlay, RealClicksOnTheStrip)
{
    WidgetTest::Window window (*host);
    // The strip moves when the advanced rows open: its place is read at each click.
    auto centreOf = [&] (juce::Component& c) { return overlay.getControlStrip().getPosition().toFloat() + c.getBounds().getCentre().toFloat(); };

    // The toggle starts from a known off state, and pumping lets the button follow before the
    // click. Otherwise the click could switch leveling off instead of on.
    setPlain ("inputLevelingEnabled", 0.0f);
    WidgetTest::pump (20);
    window.click (centreOf (overlay.getInputLevelingToggle()));
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return plain ("inputLevelingEnabled") > 0.5f; }));

    EXPECT_TRUE (overlay.getModel().flags.collapsed);
    window.click (centreOf (overlay.getExpandButton()));
    EXPECT_FALSE (overlay.getModel().flags.collapsed);
    EXPECT_TRUE (overlay.getModel().flags.userExpanded);
    EXPECT_TRUE (overlay.getEvidenceButton().isVisible());

    window.click (centreOf (overlay.getAdvancedButton()));
    EXPECT_TRUE (overlay.getModel().flags.advancedShown);
    EXPECT_TRUE (overlay.getRow (Row::rampRate).isShowing());
    window.click (centreOf (overlay.getAdvancedButton()));
    EXPECT_FALSE (overlay.getModel().flags.advancedShown);

    // This button's bounds are already in overlay coordinates, so it is clicked without adding the
    // strip's position.
    window.click (overlay.getEvidenceButton().getBounds().getCentre().toFloat());
    EXPECT_TRUE (overlay.getModel().flags.evidenceShown);
    EXPECT_TRUE (overlay.getEvidenceView().isVisible());
    EXPECT_FALSE (overlay.getEvidenceView().hasSnapshotShown()) << "nothing recorded yet: the empty message";

    window.click (centreOf (overlay.getResetButton()));
    EXPECT_TRUE (processor->isInputLevelingResetRequested());

    // A drag along the bend row's slider writes the parameter.
    auto& bend = overlay.getRow (Row::bend);
    // Two offsets are added up here: the slider lies in its row, and the row lies in the strip,
    // whose position gives the place in the host.
    const auto sliderArea = bend.slider.getBounds().translated (bend.getX(), bend.getY()).toFloat() + overlay.getControlStrip().getPosition().toFloat();
    window.press ({ sliderArea.getX() + 2.0f, sliderArea.getCentreY() });
    window.drag ({ sliderArea.getRight() - 1.0f, sliderArea.getCentreY() });
    window.release ({ sliderArea.getRight() - 1.0f, sliderArea.getCentreY() });
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return plain ("adaptAccelThreshold") > 4.5f; }));
}

// Needs the keyboard focus for its menu, so it runs with the other focus suites on their own display.
using TimelineOverlayFocus = TimelineOverlay;

TEST_F (TimelineOverlayFocus, DropdownPickedByRealClicksWritesItsParameter)
{
    // The advanced rows need a tall overlay: at 1000 x 720 the strip has room for them.
    TimelineTestHost big (*processor, 1000, 720);
    auto& o = big.overlay;
    // Both calls are needed before any clicking: the drop-down rows are among the advanced
    // controls, and a hidden box could not open its menu.
    o.expandTimeline();
    o.toggleAdvanced();
    WidgetTest::Window window (big);
    auto& host = window.getHost();

    struct Case
    {
        Overlay::AdvancedDropdownRow& row;
        int item;
        const char* parameterId;
        float expected;
    };
    // The order makes each pick a real change: the mode goes to 0 in the first case, so that the
    // third can bring it back to 1. The check at the top of the loop fails if a pick would change
    // nothing.
    for (const auto& c : { Case { o.getShadowModeRow(), 0, "adaptShadowAnalysisMode", 0.0f }, Case { o.getBaselineRow(), 5, "adaptBaselineMs", 30000.0f },
             Case { o.getShadowModeRow(), 1, "adaptShadowAnalysisMode", 1.0f } })
    {
        SCOPED_TRACE (c.parameterId);
        ASSERT_NE (plain (c.parameterId), c.expected) << "the pick has to change something";
        auto& box = c.row.dropDown->getComboBox();
        ASSERT_TRUE (box.isShowing());
        // A menu closes itself while no window of the program has the focus.
        ASSERT_TRUE (window.giveFocusTo (box));
        window.click (host.getLocalArea (&box, box.getLocalBounds()).getCentre().toFloat());
        // The open menu is the current modal component, and its children are taken as the items in
        // list order. Waiting for both conditions avoids reaching for the menu before it exists.
        ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return box.isPopupActive() && juce::Component::getCurrentlyModalComponent() != nullptr; }));
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        ASSERT_GT (menu->getNumChildComponents(), c.item);
        auto* item = menu->getChildComponent (c.item);

        // The framework ignores a release within 250 ms of the menu opening (the opening click's own).
        const auto opened = juce::Time::getMillisecondCounter();
        // 300 ms clears the 250 ms limit with some room, and since the time is taken after the
        // menu was found open, the real wait is slightly longer.
        WidgetTest::pumpUntil ([&] { return juce::Time::getMillisecondCounter() > opened + 300; }, 1000);
        const auto at = host.getLocalArea (item, item->getLocalBounds()).getCentre().toFloat();
        // The menu reads the button state the display keeps, as an X press and release set it.
        auto& buttons = juce::ModifierKeys::currentModifiers;
        // This is global state of the framework, so the button is taken out again before the
        // release. If it stayed set, later input would look like a drag with the button held.
        buttons = buttons.withFlags (juce::ModifierKeys::leftButtonModifier);
        window.press (at);
        WidgetTest::pump (30);
        buttons = buttons.withoutMouseButtons();
        window.release (at);
        EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return plain (c.parameterId) == c.expected; }));
        EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return ! box.isPopupActive(); }));
        EXPECT_EQ (c.row.dropDown->getSelectedIndex(), c.item);
    }
    juce::PopupMenu::dismissAllActiveMenus();
    WidgetTest::pump (20);
}

TEST_F (TimelineOverlay, PaintOnlyReadsAndTheTimerFolds)
{
    // Regression: the delayed fold and its discard ran from paint, so a snapshot changed the model.
    analyseThenEngage();
    ASSERT_TRUE (overlay.getModel().flags.engaged);
    ASSERT_FALSE (overlay.getModel().flags.collapsed);
    // Moves the test's clock past the 3000 ms between engaging and folding, so the fold is due
    // when the snapshot is taken. Taking the snapshot paints without running the message loop,
    // which keeps the timer out of this half of the test.
    host->clockMs += 5000.0;
    const auto points = overlay.getModel().getPointCount();
    WidgetTest::snapshot (*host);
    EXPECT_FALSE (overlay.getModel().flags.collapsed);
    EXPECT_EQ (overlay.getModel().getPointCount(), points);

    // Pumping lets the timer run, and the timer is what may fold. The history is then emptied and
    // the pending records skipped, while the evidence snapshot stays for the summary.
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return overlay.getModel().flags.collapsed; }));
    EXPECT_EQ (overlay.getModel().getPointCount(), 0);
    EXPECT_EQ (host->skips, 1) << "both rings skipped once, by the host";
    EXPECT_TRUE (overlay.getEvidenceView().hasSnapshotShown());
    EXPECT_FALSE (overlay.getEvidenceButton().isVisible());
    EXPECT_TRUE (overlay.getSummaryReadout().isMarkerShown());
}

TEST_F (TimelineOverlay, PausedOffsetDrawsOnlyPointsThatExist)
{
    // Regression: a paused view scrolled further back than the history read stale slots.
    TimelineTestHost tall (*processor, 600, 500);
    auto& o = tall.overlay;
    DspStateRecord r;
    r.adaptiveDriveOffsetDb = 6.0f;
    // Five points at 48000 Hz cover only 5 * 1024 / 48000, about 0.11 s. A view paused 4 s back
    // therefore lies wholly before the first point and must show no drive line.
    for (int i = 0; i < 1024 * 5; ++i)
        o.pushDspState (true, r);
    o.expandTimeline();
    // Between the status block and the legend: where a 6 dB drive line lies (max 12 dB).
    const auto plot = AdaptTimelineGeometry::plotArea (AdaptTimelineGeometry::graphArea (600, 500, false)).toNearestInt();
    // A drive of 6 dB on a scale of 12 lies at half height, so it stays inside after the top 40 px
    // and the bottom 50 px, with their texts, are cut off.
    const auto middle = plot.withTrimmedTop (40).withTrimmedBottom (50);
    auto driveLine = [] (juce::Colour c) { return c.getRed() > 150 && c.getBlue() > 200 && c.getGreen() < 90; };

    o.setTransportView (4.98, true, 4.0);
    EXPECT_EQ (WidgetTest::countPixels (WidgetTest::snapshot (tall), driveLine, middle), 0) << "nothing recorded that far back";

    o.setTransportView (4.98, false, 0.0);
    EXPECT_GT (WidgetTest::countPixels (WidgetTest::snapshot (tall), driveLine, middle), 20);
}

TEST_F (TimelineOverlay, PicturesInTwoThemes)
{
    TimelineTestHost big (*processor, 1000, 720);
    auto& o = big.overlay;
    DspStateRecord r;
    for (int i = 0; i < 1024 * 200; ++i)
    {
        // Position in the run from 0 to 1, which places the changes: the phase switches at 0.3 and
        // 0.8, the lane flags come on at 0.35 and 0.55 and the event at 0.62. The last two lane
        // values stay at zero, like a lane without data.
        const auto t = (float) i / (1024.0f * 200.0f);
        r.adaptiveDriveOffsetDb = 8.0f * t;
        r.stateCode = t < 0.3f ? 3.0f : (t < 0.8f ? 0.0f : 1.0f);
        r.rampEndReason = 2;
        for (int lane = 0; lane < 6; ++lane)
        {
            r.snapshotValues[lane] = lane < 4 ? 7.0f * t + (float) lane * 0.4f : 0.0f;
            r.snapshotValues[6 + lane] = lane < 4 ? std::sin (t * 40.0f + (float) lane) : 0.0f;
        }
        r.snapshotFlag1 = t > 0.35f ? 1 : 0;
        r.snapshotFlag3 = t > 0.55f ? 1 : 0;
        r.eventFlags = t > 0.62f ? 1 : 0;
        r.snapshotFlag4 = t < 0.8f ? 1 : 0;
        r.sampleIndex = (uint64_t) i;
        o.pushDspState (true, r);
    }
    o.expandTimeline();

    for (const auto bright : { false, true })
    {
        if (bright)
            WidgetTest::useBrightTheme();
        o.refreshTheme();
        const auto name = juce::String ("timeline-") + (bright ? "bright" : "default");
        const auto basic = WidgetTest::snapshot (big);
        WidgetTest::savePng (basic, name + "-recording", "waveform");
        o.toggleAdvanced();
        WidgetTest::savePng (WidgetTest::snapshot (big), name + "-advanced", "waveform");
        o.toggleAdvanced();
        const auto plot = AdaptTimelineGeometry::plotArea (AdaptTimelineGeometry::graphArea (1000, 720, false)).toNearestInt();
        std::set<juce::uint32> colours;
        // Every third pixel in both directions is enough to count colours. The picture used is the
        // one taken before the advanced rows were opened, which is why the graph area is asked for
        // without them.
        for (int y = plot.getY(); y < plot.getBottom(); y += 3)
            for (int x = plot.getX(); x < plot.getRight(); x += 3)
                colours.insert (basic.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 50u) << "bands, lanes, events and texts, not a flat card";
    }
    // The theme is shared by all overlays, so it is put back before the next host is built and
    // before other tests run.
    WidgetTest::useDefaultTheme();
    o.refreshTheme();

    TimelineTestHost empty (*processor, 1000, 720);
    empty.overlay.expandTimeline();
    WidgetTest::savePng (WidgetTest::snapshot (empty), "timeline-empty", "waveform");

    // The records above carry no engagement count, so the flag is set by hand before the evidence
    // is captured.
    o.getModel().flags.engaged = true;
    o.getModel().captureEvidenceSnapshot();
    o.getEvidenceButton().setToggleState (true, juce::dontSendNotification);
    o.toggleEvidenceView();
    WidgetTest::savePng (WidgetTest::snapshot (big), "timeline-evidence-shown", "waveform");
    EXPECT_TRUE (o.getEvidenceView().hasSnapshotShown());
}

namespace
{
/** Records of a run with phases, lanes and events; `from` continues an earlier feed. */
void feedRun (Overlay& o, int from, int count)
{
    DspStateRecord r;
    // A fixed length, and not the count passed in, makes each record depend on its index alone.
    // Feeding 0 to 200 points and then 3 more thus gives the same history as feeding 203 at once,
    // which the comparison with a new overlay relies on.
    constexpr float length = 1024.0f * 300.0f;
    for (int i = from; i < from + count; ++i)
    {
        const auto t = (float) i / length;
        r.adaptiveDriveOffsetDb = 8.0f * t;
        r.stateCode = t < 0.3f ? 3.0f : (t < 0.8f ? 0.0f : 1.0f);
        r.rampEndReason = 2;
        for (int lane = 0; lane < 6; ++lane)
        {
            r.snapshotValues[lane] = 7.0f * t + (float) lane * 0.4f;
            r.snapshotValues[6 + lane] = std::sin (t * 40.0f + (float) lane);
        }
        r.snapshotFlag1 = t > 0.35f ? 1 : 0;
        r.snapshotFlag3 = t > 0.55f ? 1 : 0;
        r.eventFlags = t > 0.62f ? 1 : 0;
        r.snapshotFlag4 = 1;
        r.sampleIndex = (uint64_t) i;
        o.pushDspState (true, r);
    }
}

/** Pixels of the timeline's graph that differ by more than `tolerance` in a channel. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 1)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The channels are bytes but are subtracted as int, so a darker second pixel gives a
            // negative number and not a wrapped one. A difference equal to the tolerance still
            // passes: with 1, the values 100 and 101 match.
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance)
                ++count;
        }
    return count;
}
} // namespace

// Guards against the kept layers of the timeline (card, axis, legend, status lines) showing a
// stale picture: after more records, a theme, a language, a size or the advanced rows change,
// an overlay that painted before paints what a new one with the same history paints.
TEST_F (TimelineOverlay, KeptLayersPaintWhatAFreshOverlayPaints)
{
    TimelineTestHost warm (*processor, 1000, 720);
    feedRun (warm.overlay, 0, 1024 * 200);
    warm.overlay.expandTimeline();
    // This first paint fills the kept layers. Without it the steps below would have nothing stale
    // to show and the test would prove little.
    WidgetTest::snapshot (warm);
    int fed = 1024 * 200;

    struct Step
    {
        const char* name;
        std::function<void (TimelineTestHost&)> change;
    };
    const Step steps[] = {
        { "more records", [] (TimelineTestHost&) {} },
        { "bright theme", [] (TimelineTestHost& h) { WidgetTest::useBrightTheme(); h.overlay.refreshTheme(); } },
        { "Russian", [] (TimelineTestHost& h) { LocaleManager::getInstance().loadEmbeddedLanguage ("ru"); h.overlay.localeChanged(); } },
        { "smaller", [] (TimelineTestHost& h) { h.setSize (900, 600); } },
        { "advanced rows", [] (TimelineTestHost& h) { h.overlay.toggleAdvanced(); } },
    };
    bool advanced = false;
    // The steps add up: the smaller size is tested with the bright theme and Russian still in
    // force. Each one also feeds three more points, so the history moves along with the change.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        feedRun (warm.overlay, fed, 1024 * 3);
        fed += 1024 * 3;
        step.change (warm);
        advanced = advanced || juce::String (step.name) == "advanced rows";
        const auto kept = WidgetTest::snapshot (warm);

        // A new host reads its labels in English: the step's language is loaded again after it.
        const auto language = LocaleManager::getInstance().getCurrentLanguage();
        TimelineTestHost fresh (*processor, warm.getWidth(), warm.getHeight());
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        fresh.overlay.localeChanged();
        feedRun (fresh.overlay, 0, fed);
        fresh.overlay.expandTimeline();
        // Toggling flips the state, and a new overlay starts with the rows closed, so it is done
        // just for the step in which the older overlay has them open.
        if (advanced)
            fresh.overlay.toggleAdvanced();
        fresh.overlay.refreshTheme();
        const auto made = WidgetTest::snapshot (fresh);

        const auto graph = AdaptTimelineGeometry::graphArea (warm.getWidth(), warm.getHeight(), advanced).getSmallestIntegerContainer();
        EXPECT_EQ (differingPixels (kept, made, graph), 0);
        if (juce::String (step.name) == "bright theme")
            WidgetTest::savePng (kept, "timeline-kept-layers-bright", "waveform");
    }
    WidgetTest::useDefaultTheme();
}

namespace
{
/** Records of a long run whose values and events keep changing, for a full 60 s window. */
void feedLongRun (Overlay& o, int from, int count)
{
    DspStateRecord r;
    for (int i = from; i < from + count; ++i)
    {
        // Seconds at 48000 Hz. The phase code changes every 150000 records, or 3.125 s, and the
        // event flag flips every 90000, or 1.875 s, so a 60 s window holds many of both.
        const auto t = (float) i / 48000.0f;
        r.adaptiveDriveOffsetDb = 6.0f + 5.0f * std::sin (t * 0.7f);
        r.stateCode = (float) ((i / 150000) % 4);
        r.rampEndReason = 2;
        for (int lane = 0; lane < 6; ++lane)
        {
            r.snapshotValues[lane] = 5.0f + 4.0f * std::sin (t * 0.3f + (float) lane);
            r.snapshotValues[6 + lane] = std::sin (t * 5.0f + (float) lane);
        }
        r.snapshotFlag1 = 1;
        r.eventFlags = (i / 90000) % 2;
        r.snapshotFlag4 = 1;
        r.sampleIndex = (uint64_t) i;
        o.pushDspState (true, r);
    }
}
} // namespace

// Guards against the scrolled plot drifting from what its history shows: a full window keeps
// its picture and draws only the columns that moved in, which must give the very pixels a new
// overlay with the same history paints, over steps of none, one and many columns and a paused
// view moved forward.
TEST_F (TimelineOverlay, ScrolledPlotPaintsWhatAFreshOverlayPaints)
{
    TimelineTestHost warm (*processor, 1000, 720);
    // 2900 points are 2900 * 1024 / 48000, about 61.9 s, just over the 60 s window, so the plot is
    // full and has to scroll from the first step on.
    auto fed = 1024 * 2900;
    feedLongRun (warm.overlay, 0, fed);
    warm.overlay.expandTimeline();
    warm.overlay.setTransportView (60.0, false, 0.0);
    const auto before = WidgetTest::snapshot (warm);
    WidgetTest::savePng (before, "timeline-full-window", "waveform");

    struct Step
    {
        const char* name;
        std::vector<int> frames; // records fed before each paint
        double pausedAt; // < 0: running
    };
    // A 60 s window holds about 2812 points on fewer than 1000 px, so one point often moves the
    // picture by no whole column. At the other end, 1400 points are about 29.9 s, nearly half of
    // the window.
    const Step steps[] = {
        { "one point a frame", { 1024, 1024, 0, 1024, 1024, 1024, 1024 }, -1.0 },
        { "several columns a frame", { 3 * 1024, 9 * 1024, 40 * 1024 }, -1.0 },
        // Far-moved columns once came out a step lighter or darker here and there: a trace's
        // offset added to a column's position rounded differently at a different place.
        { "a third, then nearly half of the plot a frame", { 900 * 1024, 1400 * 1024, 700 * 1024, 1100 * 1024, 1300 * 1024, 950 * 1024 }, -1.0 },
        { "paused, then moved forward", { 0, 0 }, 2.0 },
    };
    const auto graph = AdaptTimelineGeometry::graphArea (1000, 720, false).getSmallestIntegerContainer();
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        for (size_t k = 0; k < step.frames.size(); ++k)
        {
            feedLongRun (warm.overlay, fed, step.frames[k]);
            fed += step.frames[k];
            // The offset shrinks by 0.1 s per frame, from 2.0 to 1.9, so the paused view moves
            // towards newer records although none are fed.
            if (step.pausedAt >= 0.0)
                warm.overlay.setTransportView (60.0, true, step.pausedAt - 0.1 * (double) k);
            // The image is dropped, but the paint matters: it makes the next frame start from a
            // kept picture and so go through the scrolling path.
            WidgetTest::snapshot (warm);
        }
        const auto kept = WidgetTest::snapshot (warm);

        TimelineTestHost fresh (*processor, 1000, 720);
        feedLongRun (fresh.overlay, 0, fed);
        fresh.overlay.expandTimeline();
        if (step.pausedAt >= 0.0)
            fresh.overlay.setTransportView (60.0, true, step.pausedAt - 0.1 * (double) (step.frames.size() - 1));
        else
            fresh.overlay.setTransportView (60.0, false, 0.0);
        // The tolerance is 0 here, not the default 1, so a single colour level of rounding drift
        // in one pixel fails the step.
        EXPECT_EQ (differingPixels (kept, WidgetTest::snapshot (fresh), graph, 0), 0);
    }
    // Equal pictures would also come from a plot that stood still, so this makes sure that the
    // steps really changed it.
    EXPECT_GT (differingPixels (before, WidgetTest::snapshot (warm), graph), 1000) << "the picture moved";
}

// Guards against kept layers and label pictures composited with the opacity of whatever colour
// was set last (an event marker's 55 %): texts and labels came out dim.
TEST_F (TimelineOverlay, KeptPicturesKeepTheirOwnOpacity)
{
    TimelineTestHost big (*processor, 1000, 720);
    feedRun (big.overlay, 0, 1024 * 200);
    big.overlay.expandTimeline();
    const auto picture = WidgetTest::snapshot (big);
    const auto plot = AdaptTimelineGeometry::plotArea (AdaptTimelineGeometry::graphArea (1000, 720, false)).toNearestInt();
    auto brightest = [&picture] (juce::Rectangle<int> area)
    {
        auto best = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                // Takes the weakest channel, so strongly coloured lines do not pass for text: pure
                // red counts as 0 and white as 255.
                best = juce::jmax (best, (int) juce::jmin (c.getRed(), c.getGreen(), c.getBlue()));
            }
        return best;
    };
    // The status block's white text at 0xAA over the dark card, and the labels' light text.
    EXPECT_GT (brightest ({ plot.getX() + 8, plot.getY() + 6, 120, 11 }), 165) << "status text";
    EXPECT_GT (brightest (plot.withHeight (14)), 200) << "event label text";
}

TEST_F (TimelineOverlay, BuiltFedAndPaintedOnAHostThreadHoldingTheMessageManagerLock)
{
    // Linux hosts build the editor, and so the overlay, from their own thread under the lock.
    std::unique_ptr<TimelineTestHost> other;
    std::atomic<bool> done { false };
    juce::Image picture;
    std::thread hostThread ([&]
        {
        {
            const juce::MessageManagerLock lock;
            other = std::make_unique<TimelineTestHost> (*processor, 600, 300);
            DspStateRecord r;
            r.adaptiveDriveOffsetDb = 4.0f;
            for (int i = 0; i < 1024 * 8; ++i)
                other->overlay.pushDspState (true, r);
            other->overlay.expandTimeline();
            picture = other->createComponentSnapshot (other->getLocalBounds());
        }
        done = true; });
    // The message loop has to keep running here, because the other thread gets its lock through
    // it. Joining straight away would leave both threads waiting for each other.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return done.load(); }, 20000));
    hostThread.join();

    ASSERT_NE (other, nullptr);
    EXPECT_EQ (picture.getWidth(), 600);
    EXPECT_EQ (other->overlay.getModel().getPointCount(), 8);
    EXPECT_FALSE (other->overlay.getModel().flags.collapsed);
    // Its poll runs on the message thread afterwards: automation still reaches the drop-downs.
    setPlain ("adaptBaselineMs", 30000.0f);
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return other->overlay.getBaselineRow().dropDown->getSelectedIndex() == 5; }));
    // Destroyed here on the message thread, while the processor that it refers to is still alive.
    other.reset();
}
