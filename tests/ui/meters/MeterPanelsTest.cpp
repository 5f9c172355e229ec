/*
 * Tests the column and row forms of the gain meters: their layout, their ties to parameters and
 * language, and the way levels reach them. The processor publishes blocks of levels, one for
 * editor panels and one for window panels, and refreshMeterValues() copies the matching block into
 * the panel's level cache; before anything is published, peaks come from a ring of sample records
 * instead. Copying also depends on whether the panel is showing and when the block was published.
 * Changes that travel through the message loop, such as clicks and processor resets, need a pump
 * before they can be checked.
 */
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/meters/MeterTestSupport.h"

#include "ui/foundation/LanguageSelection.h"

using namespace MeterTest;

namespace
{
using Levels = MeterLevelCache;

class MeterPanels : public MeterFixture
{
protected:
    std::unique_ptr<MeterContainerWithSliders> makeContainer (MeterPanelSource source = MeterPanelSource::editor)
    {
        return std::make_unique<MeterContainerWithSliders> (source == MeterPanelSource::window ? "METERS" : "", *processor,
            parameters(), nullptr, source);
    }

    std::unique_ptr<MeterRowWithSliders> makeRow()
    {
        return std::make_unique<MeterRowWithSliders> ("", *processor, parameters(), nullptr, MeterPanelSource::editor);
    }

    // Stands in for the metering thread. The time stamp of 1 is older than any moment a panel
    // could have come on screen, so this helper suits only panels that are not showing; the test
    // with a window stamps its blocks with the real clock.
    void publish (int blockIndex, const MeterLevels& values)
    {
        auto* display = processor->getDisplayState();
        ASSERT_NE (display, nullptr);
        display->blocks[(size_t) blockIndex].publish (values, 1);
    }
};
} // namespace

TEST_F (MeterPanels, ColumnLayoutInTheEditorAndInAWindow)
{
    auto editorPanel = makeContainer();
    editorPanel->setSize (300, 400);
    struct Expected
    {
        int x, width;
    };
    // Two columns of 101 and two gaps of 6 use 214 of the 300 pixels, so the third column gets the
    // remaining 86. Each lock sits 3 right and 4 down from its column's corner.
    const Expected editorColumns[] = { { 0, 101 }, { 107, 101 }, { 214, 86 } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (editorPanel->getSection (i).getBounds(), juce::Rectangle<int> (editorColumns[i].x, 0, editorColumns[i].width, 400)) << i;
        EXPECT_EQ (editorPanel->getLock (i).getBounds(), juce::Rectangle<int> (editorColumns[i].x + 3, 4, 18, 18)) << i;
    }

    auto window = makeContainer (MeterPanelSource::window);
    window->setSize (400, 350);
    // A window adds a margin of 10 on every side, leaving 330 of the 350 height. The columns stay
    // 101 wide: the last ends at 325 and the spare width is left empty.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (window->getSection (i).getBounds(), juce::Rectangle<int> (10 + 107 * i, 10, 101, 330)) << i;
    EXPECT_EQ (window->getLock (0).getBounds(), juce::Rectangle<int> (13, 14, 18, 18));
}

TEST_F (MeterPanels, RowSharesTheWidthInThreeEqualSections)
{
    auto row = makeRow();
    struct Case
    {
        int width;
        int widths[3];
        int xs[3];
    };
    // Two gaps of 6 come off the width and the rest is divided by three, with the remainder going
    // to the last section. 913 leaves 901, so 300, 300 and 301; 20 leaves 8, so 2, 2 and 4. At 12
    // nothing is left, and the sections are empty but still 6 apart.
    for (const auto& c : { Case { 912, { 300, 300, 300 }, { 0, 306, 612 } }, Case { 913, { 300, 300, 301 }, { 0, 306, 612 } },
             Case { 12, { 0, 0, 0 }, { 0, 6, 12 } }, Case { 20, { 2, 2, 4 }, { 0, 8, 16 } } })
    {
        row->setSize (c.width, 80);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (row->getSection (i).getWidth(), c.widths[i]) << c.width << " section " << i;
            EXPECT_EQ (row->getSection (i).getX(), c.xs[i]) << c.width << " section " << i;
        }
    }
}

TEST_F (MeterPanels, LocksAreBoundToTheirParametersBothWays)
{
    auto panel = makeContainer();
    auto row = makeRow();
    const char* ids[] = { "input_lock", "output_lock", "drive_lock" };
    const char* tips[] = { "Lock Input Gain during preset loading", "Lock Output Gain during preset loading",
        "Lock Drive during preset loading" };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (ids[i]);
        auto& lock = panel->getLock (i);
        EXPECT_TRUE (lock.isAttached());
        EXPECT_EQ (lock.getTooltip(), tips[i]);

        // First the parameter drives both forms' buttons, then a click on the column's button
        // drives the parameter. Each direction needs its own pump, as neither change is expected
        // to arrive at once.
        setParameter (ids[i], 1.0f);
        pump (5);
        EXPECT_TRUE (lock.getToggleButton().getToggleState());
        EXPECT_TRUE (row->getLock (i).getToggleButton().getToggleState());

        lock.getToggleButton().triggerClick();
        pump (5);
        EXPECT_FALSE (parameters().getRawParameterValue (ids[i])->load() > 0.5f);
    }
}

TEST_F (MeterPanels, SectionsAreBoundToTheGainParameters)
{
    auto panel = makeContainer();
    setParameter ("drive", 12.0f);
    pump (5);
    EXPECT_DOUBLE_EQ (panel->getSection (MeterPanelBase::driveSection).getSlider()->getValue(), 12.0);
    EXPECT_EQ (panel->getSection (MeterPanelBase::driveSection).getSlider()->getMaximum(), 20.0);
    // The synchronous notification runs the slider's listeners inside setValue(), so the parameter
    // can be read on the next line without pumping.
    panel->getSection (MeterPanelBase::inputSection).getSlider()->setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue ("input"), -6.0f, 1.0e-4f);
    EXPECT_TRUE (panel->getSection (MeterPanelBase::driveSection).getMeter().isInverted());
    EXPECT_FALSE (panel->getSection (MeterPanelBase::outputSection).getMeter().isInverted());
}

TEST_F (MeterPanels, TitlesAndTooltipsFollowTheLanguage)
{
    auto panel = makeContainer();
    auto row = makeRow();
    EXPECT_EQ (panel->getSection (0).getTitleLabel().getText(), "INPUT");
    // The text contains a character outside ASCII, written as its UTF-8 bytes, so it has to go
    // through fromUTF8() to compare equal.
    EXPECT_EQ (panel->getSection (0).getSlider()->getTooltip(),
        juce::String::fromUTF8 ("Input metering. Displays pre\xe2\x80\x91processing signal level with peak and RMS readouts."));

    setCurrentLanguageIndex (parameters(), 4);
    // The panels are told by hand, as nothing here relies on the language change reaching them by
    // itself.
    panel->localeChanged();
    row->localeChanged();
    const char* german[] = { "EINGANG", "AUSGANG", "ANTRIEB" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (panel->getSection (i).getTitleLabel().getText(), german[i]);
        EXPECT_EQ (row->getSection (i).getTitle(), german[i]);
    }
    EXPECT_TRUE (panel->getSection (2).getSlider()->getTooltip().startsWith ("Drive/Gain"));

    // Puts the first language back, since other tests compare against English texts.
    setCurrentLanguageIndex (parameters(), 0);
}

TEST_F (MeterPanels, PublishedBlocksAreCopiedIntoTheEighteenLevels)
{
    auto editorPanel = makeContainer();
    auto windowPanel = makeContainer (MeterPanelSource::window);
    // Twelve numbers fill eighteen levels. They run input, output, drive, each as left peak, right
    // peak, left RMS, right RMS, and the two readouts of each group repeat its RMS: the input's
    // right RMS of -11 is also its right readout.
    publish (0, { -3.0f, -4.0f, -10.0f, -11.0f, -1.0f, -2.0f, -8.0f, -9.0f, 6.0f, 5.0f, 3.0f, 2.5f });
    // The second block differs from the first in every number, so a panel reading the wrong block
    // cannot pass.
    publish (1, { -30.0f, -40.0f, -50.0f, -51.0f, -31.0f, -32.0f, -52.0f, -53.0f, 1.0f, 1.5f, 0.5f, 0.25f });

    editorPanel->refreshMeterValues();
    windowPanel->refreshMeterValues();

    auto& e = editorPanel->getLevels();
    EXPECT_EQ (e.get (Levels::input, Levels::leftPeak), -3.0f);
    EXPECT_EQ (e.get (Levels::input, Levels::rightRms), -11.0f);
    EXPECT_EQ (e.get (Levels::input, Levels::rightReadout), -11.0f);
    EXPECT_EQ (e.get (Levels::output, Levels::rightPeak), -2.0f);
    EXPECT_EQ (e.get (Levels::output, Levels::leftReadout), -8.0f);
    EXPECT_EQ (e.get (Levels::drive, Levels::leftPeak), 6.0f);
    EXPECT_EQ (e.get (Levels::drive, Levels::rightRms), 2.5f);
    EXPECT_EQ (windowPanel->getLevels().get (Levels::input, Levels::leftPeak), -30.0f) << "the window reads the second block";
    EXPECT_EQ (windowPanel->getLevels().get (Levels::drive, Levels::rightReadout), 0.25f);
}

TEST_F (MeterPanels, BeforeAnythingIsPublishedThePeaksComeFromTheRing)
{
    // The hub clears its fresh flags when prepared; nothing has been published yet.
    processor->getDisplayState()->clearFreshFlags();
    auto panel = makeContainer();
    panel->refreshMeterValues();
    EXPECT_EQ (panel->getLevels().get (Levels::input, Levels::leftPeak), -100.0f) << "no records yet";
    EXPECT_EQ (panel->getLevels().get (Levels::drive, Levels::leftPeak), 0.0f);

    // The rings have storage only while a display is open.
    const YSRALimiterAudioProcessor::DisplayConsumer display (*processor);
    auto& ring = processor->getDisplayRings().meterFifo;
    // Drops whatever the column's slot still has waiting, so that only the two records pushed next
    // are counted.
    ring.skipReady (0);
    ring.push (0.5f, 0.25f, 0.1f, 0.0f, 1.0f, 1.0f);
    ring.push (-0.25f, 0.125f, 0.2f, 0.0f, 1.0f, 1.0f);
    panel->refreshMeterValues();
    auto& l = panel->getLevels();
    // The loudest sample of the two records counts, as 20 * log10: input left takes 0.5 from the
    // first, about -6.02 dB, while output left takes 0.2 from the second, about -13.98 dB.
    EXPECT_NEAR (l.get (Levels::input, Levels::leftPeak), -6.0206f, 1.0e-3f);
    EXPECT_NEAR (l.get (Levels::input, Levels::rightPeak), -12.0412f, 1.0e-3f);
    EXPECT_NEAR (l.get (Levels::output, Levels::leftPeak), -13.9794f, 1.0e-3f);
    EXPECT_EQ (l.get (Levels::output, Levels::rightPeak), -100.0f) << "0 reads -100";
    EXPECT_EQ (l.get (Levels::input, Levels::leftRms), -100.0f) << "the RMS keeps its value";
    EXPECT_EQ (ring.getNumReady (0), 0);
    EXPECT_EQ (ring.getNumReady (1), 2) << "the row's slot is its own";
}

// Guards against a panel that starts showing copying a block published before it did: with no
// display open the metering thread stops publishing, so that block may hold the levels of
// minutes ago, which flashed up on a silent track when the editor was opened again.
TEST_F (MeterPanels, APanelThatStartsShowingIgnoresBlocksPublishedBeforeIt)
{
    MeterLevels loud {};
    loud.fill (-6.0f);
    auto* display = processor->getDisplayState();
    ASSERT_NE (display, nullptr);
    // Stamped with the real clock before the window opens, so the block is older than the moment
    // the panel starts to show.
    display->blocks[0].publish (loud, juce::Time::getHighResolutionTicks());

    auto panel = makeContainer();
    panel->setSize (315, 400);
    WidgetTest::Window window (*panel);
    ASSERT_TRUE (panel->isShowing());
    panel->refreshMeterValues();
    auto& levels = panel->getLevels();
    EXPECT_EQ (levels.get (Levels::input, Levels::leftPeak), -100.0f) << "nothing has come since it shows";
    EXPECT_EQ (levels.get (Levels::output, Levels::rightRms), -100.0f);
    EXPECT_EQ (levels.get (Levels::drive, Levels::leftPeak), 0.0f);

    // The same levels again with only a newer stamp, so the change to -6 below can come from
    // nothing but the time of publication.
    display->blocks[0].publish (loud, juce::Time::getHighResolutionTicks());
    panel->refreshMeterValues();
    EXPECT_EQ (levels.get (Levels::input, Levels::leftPeak), -6.0f) << "a publication made while it shows is copied";
    EXPECT_EQ (levels.get (Levels::output, Levels::rightRms), -6.0f);
}

TEST_F (MeterPanels, HardResetOfTheProcessorResetsTheRegisteredPanels)
{
    juce::Component parent;
    auto panel = makeContainer();
    auto row = makeRow();
    // Both panels need a parent, because resetMeters() leaves a panel without one untouched.
    parent.addAndMakeVisible (*panel);
    parent.addAndMakeVisible (*row);
    EXPECT_EQ (processor->registeredMeterContainer(), panel.get());
    EXPECT_EQ (processor->registeredMeterRow(), row.get());

    publish (0, { -3.0f, -4.0f, -10.0f, -11.0f, -1.0f, -2.0f, -8.0f, -9.0f, 6.0f, 5.0f, 3.0f, 2.5f });
    panel->refreshMeterValues();
    row->refreshMeterValues();
    ASSERT_EQ (panel->getLevels().get (Levels::drive, Levels::leftPeak), 6.0f);

    // The reset reaches the panels later, through the message loop. Drive is the level to wait on:
    // it was just 6 and rests at 0, whereas the input and output levels rest at -100.
    processor->releaseResources();
    ASSERT_TRUE (pumpUntil ([&]
        { return panel->getLevels().get (Levels::drive, Levels::leftPeak) == 0.0f; },
        1000));
    for (auto* levels : { &panel->getLevels(), &row->getLevels() })
    {
        EXPECT_EQ (levels->get (Levels::input, Levels::leftPeak), -100.0f);
        EXPECT_EQ (levels->get (Levels::output, Levels::rightReadout), -100.0f);
        EXPECT_EQ (levels->get (Levels::drive, Levels::leftPeak), 0.0f);
    }

    // A panel that has gone is skipped, and a window's column form never registers.
    auto windowPanel = makeContainer (MeterPanelSource::window);
    EXPECT_EQ (processor->registeredMeterContainer(), panel.get());
    panel.reset();
    EXPECT_EQ (processor->registeredMeterContainer(), nullptr);
    // Starts a second round so that another reset is under way when the row is destroyed; it must
    // then find no row to touch.
    processor->prepareToPlay (sampleRate, blockSize);
    processor->releaseResources();
    row.reset();
    pump (50); // the reset runs after the row has gone
    EXPECT_EQ (processor->registeredMeterRow(), nullptr);
}

TEST_F (MeterPanels, ResetWithoutAParentDoesNothing)
{
    auto panel = makeContainer();
    publish (0, { -3.0f, -4.0f, -10.0f, -11.0f, -1.0f, -2.0f, -8.0f, -9.0f, 6.0f, 5.0f, 3.0f, 2.5f });
    panel->refreshMeterValues();
    panel->resetMeters();
    // The published -3 is still there, where a reset would have left -100.
    EXPECT_EQ (panel->getLevels().get (Levels::input, Levels::leftPeak), -3.0f);
}

TEST_F (MeterPanels, DriveSectionShowsTheAdaptiveReadoutWithin100Milliseconds)
{
    auto panel = makeContainer();
    auto row = makeRow();
    panel->setSize (315, 400);
    row->setSize (912, 80);
    // The offset is stored while levelling is off, so the label must stay hidden until the
    // parameter is switched on below.
    processor->adaptiveDriveOffsetDb.store (-1.5f);
    auto& columnDrive = panel->getSection (MeterPanelBase::driveSection);
    auto& rowDrive = row->getSection (MeterPanelBase::driveSection);
    EXPECT_FALSE (columnDrive.getAdaptiveLabel().isVisible());

    // The readout is throttled to one update per 100 ms: once that window has passed, the very
    // next refresh must show it, however long the machine took to get there.
    setParameter ("inputLevelingEnabled", 1.0f);
    const auto start = juce::Time::getMillisecondCounter();
    // Unsigned subtraction gives the right elapsed time even if the millisecond counter wraps. The
    // loop ends only past 100, clear of the throttle's edge.
    while (juce::Time::getMillisecondCounter() - start <= 100u)
        juce::Thread::sleep (5);
    // The two forms are refreshed through different methods, so each is checked for showing the
    // readout.
    panel->repaintMeterSections();
    row->refreshSections();
    EXPECT_TRUE (columnDrive.getAdaptiveLabel().isVisible());
    EXPECT_TRUE (rowDrive.getAdaptiveLabel().isVisible());
    EXPECT_EQ (columnDrive.getAdaptiveLabel().getText(), "A -1.5");
    EXPECT_EQ (rowDrive.getAdaptiveLabel().getText(), "A -1.5");
    EXPECT_FALSE (panel->getSection (MeterPanelBase::inputSection).getAdaptiveLabel().isVisible());
}

TEST_F (MeterPanels, WindowPanelRunsItsTimerAndHoldsAConsumerOnlyWhileShowing)
{
    auto panel = makeContainer (MeterPanelSource::window);
    panel->setSize (400, 350);
    EXPECT_FALSE (panel->isTimerRunning());
    EXPECT_FALSE (panel->holdsDisplayConsumer());
    {
        // Opening and closing this window, and hiding the panel inside it, are separate ways to
        // start and stop showing, and timer and consumer have to follow both.
        WidgetTest::Window window (*panel);
        EXPECT_TRUE (panel->isTimerRunning());
        EXPECT_TRUE (panel->holdsDisplayConsumer());
        EXPECT_TRUE (processor->hasDisplayConsumer());
        panel->setVisible (false);
        EXPECT_FALSE (panel->isTimerRunning());
        EXPECT_FALSE (panel->holdsDisplayConsumer());
        panel->setVisible (true);
        EXPECT_TRUE (panel->isTimerRunning());
    }
    EXPECT_FALSE (panel->isTimerRunning());
    // Asked of the processor, not the panel: a consumer left behind would keep the display work
    // going with nothing on screen.
    EXPECT_FALSE (processor->hasDisplayConsumer());
}
