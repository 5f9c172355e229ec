#include "ui/editor/EditorTestSupport.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/meters/MeterTestSupport.h"
#include "ui/theme/ThemeApplication.h"
#include "support/RepaintRequests.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using Levels = MeterLevelCache;

class MetersInEditor : public MeterTest::MeterFixture
{
protected:
    void TearDown() override
    {
        editor.reset();
        MeterTest::pump (10);
        MeterFixture::TearDown();
    }

    EditorTest::Editor& open()
    {
        editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor->getFullEditor();
    }

    /** Plays the sine while the editor's 16 ms timer runs by hand, painting the shown meters
        once per tick as the screen would. */
    void playWithEditor (EditorTest::Editor& e, float peakDb, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            playSine (1000.0, peakDb, 16, 64);
            juce::Thread::sleep (4);
            e.timerCallback();
            for (auto* panel : { static_cast<juce::Component*> (e.getMeterContainer()), static_cast<juce::Component*> (e.getMeterRow()) })
                if (panel->isVisible())
                    WidgetTest::snapshot (*panel);
        }
    }

    /** Runs the editor's timer (and paints) until the condition holds or 3 s have passed. */
    void settle (EditorTest::Editor& e, const std::function<bool()>& condition)
    {
        MeterTest::pumpUntil ([&]
            {
                e.timerCallback();
                for (auto* panel : { static_cast<juce::Component*> (e.getMeterContainer()), static_cast<juce::Component*> (e.getMeterRow()) })
                    if (panel->isVisible())
                        WidgetTest::snapshot (*panel);
                return condition(); });
    }

    void renderBothThemes (const juce::String& name)
    {
        for (const auto bright : { false, true })
        {
            Theme::applyThemeSeeds (parameters().state,
                bright ? Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme) : Theme::ThemeSeeds {}, nullptr);
            MeterTest::pump (10);
            MeterTest::savePng (WidgetTest::snapshot (*editor), name + (bright ? "-bright" : "-default"));
        }
        Theme::applyThemeSeeds (parameters().state, Theme::ThemeSeeds {}, nullptr);
    }

    std::unique_ptr<MasterEditor> editor;
};
} // namespace

TEST_F (MetersInEditor, RowAndColumnShowTheLevelsOfAPlayingSine)
{
    auto& e = open();
    ASSERT_TRUE (e.isMeterRowMode());
    auto* row = e.getMeterRow();
    auto* column = e.getMeterContainer();
    ASSERT_TRUE (row->isVisible());
    EXPECT_EQ (processor->registeredMeterContainer(), column);
    EXPECT_EQ (processor->registeredMeterRow(), row);

    playWithEditor (e, -6.0f, 40);
    auto& levels = row->getLevels();
    // The metering thread may lag on a busy machine: it publishes the last 300 ms of records.
    settle (e, [&]
        { return std::abs (levels.get (Levels::input, Levels::rightRms) + 9.03f) < 0.3f; });
    EXPECT_NEAR (levels.get (Levels::input, Levels::leftPeak), -6.0f, 0.3f);
    EXPECT_NEAR (levels.get (Levels::input, Levels::rightRms), -9.03f, 0.3f) << "a sine's RMS is 3 dB under its peak";
    EXPECT_LT (levels.get (Levels::output, Levels::leftPeak), 0.1f);
    EXPECT_GE (levels.get (Levels::drive, Levels::leftPeak), 0.0f);
    EXPECT_NEAR (row->getSection (0).getMeter().getChannel (0).bar.smoothed, -6.0f, 0.5f) << "the meter followed";
    renderBothThemes ("editor-row-playing");

    // The row's arrow switches to the column form, which takes over the refresh.
    row->getSection (MeterPanelBase::driveSection).getDismissButton().getToggleButton().triggerClick();
    MeterTest::pump (5);
    EXPECT_FALSE (e.isMeterRowMode());
    ASSERT_TRUE (column->isVisible());
    playWithEditor (e, -12.0f, 40);
    settle (e, [&]
        { return std::abs (column->getLevels().get (Levels::input, Levels::leftPeak) + 12.0f) < 0.3f; });
    EXPECT_TRUE (column->areMetersActive());
    EXPECT_NEAR (column->getLevels().get (Levels::input, Levels::leftPeak), -12.0f, 0.3f);
    EXPECT_NEAR (column->getSection (0).getMeter().getChannel (1).bar.smoothed, -12.0f, 0.5f);
    EXPECT_NEAR (row->getLevels().get (Levels::input, Levels::leftPeak), -6.0f, 0.3f) << "the hidden row keeps its last values";
    renderBothThemes ("editor-column-playing");

    column->getSection (MeterPanelBase::driveSection).getRowToggle().getToggleButton().triggerClick();
    MeterTest::pump (5);
    EXPECT_TRUE (e.isMeterRowMode());
    EXPECT_TRUE (row->isVisible());
}

TEST_F (MetersInEditor, GainSlidersAndLocksInTheEditorFollowTheParameters)
{
    auto& e = open();
    setParameter ("input", -3.0f);
    setParameter ("drive_lock", 1.0f);
    MeterTest::pump (5);
    EXPECT_EQ (e.getMeterRow()->getSection (0).getValueLabel().getText(), "-3.0");
    EXPECT_EQ (e.getMeterContainer()->getSection (0).getValueLabel().getText(), "-3.0");
    EXPECT_TRUE (e.getMeterRow()->getLock (2).getToggleButton().getToggleState());

    e.getMeterRow()->getSection (1).getSlider()->setValue (4.5, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue ("output"), 4.5f, 1.0e-4f);
    EXPECT_EQ (e.getMeterContainer()->getSection (1).getValueLabel().getText(), "4.5");
}

TEST_F (MetersInEditor, ReleaseWhileTheRowIsHiddenStillResetsIt)
{
    auto& e = open();
    playWithEditor (e, -6.0f, 30);
    e.toggleMeterLayout();
    ASSERT_FALSE (e.getMeterRow()->isVisible());
    processor->releaseResources();
    EXPECT_TRUE (MeterTest::pumpUntil ([&]
        { return e.getMeterRow()->getLevels().get (Levels::input, Levels::leftPeak) == -100.0f; },
        1000));
    EXPECT_EQ (e.getMeterContainer()->getLevels().get (Levels::drive, Levels::leftRms), 0.0f);
    processor->prepareToPlay (sampleRate, blockSize);
}

namespace
{
/** Lies under everything else in a panel and records what each paint of the panel covered. */
struct PaintProbe : juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        painted = painted.getUnion (g.getClipBounds());
        areas.push_back (g.getClipBounds());
        ++paints;
    }

    void clear()
    {
        painted = {};
        areas.clear();
        paints = 0;
    }

    juce::Rectangle<int> painted;
    std::vector<juce::Rectangle<int>> areas;
    int paints = 0;
};

/** Whether a panel's levels are the ones of silence: every input and output figure at the
    floor, no gain reduction. */
bool showsSilence (const MeterLevelCache& levels)
{
    for (const auto group : { Levels::input, Levels::output, Levels::drive })
        for (int entry = 0; entry < Levels::valuesPerGroup; ++entry)
        {
            const auto v = levels.get (group, (Levels::Entry) entry);
            if (group == Levels::drive ? std::abs (v) > 1.0e-3f : v != -100.0f)
                return false;
        }
    return true;
}
} // namespace

// Guards against meters costing a tenth of a core in the editor: with the window on the display
// and the editor's own timer running, a meter row that shows a still signal takes no paint, and
// a moving one repaints only inside its bars and readouts, never the titles above them.
TEST_F (MetersInEditor, OnTheDisplayStillMetersTakeNoPaintAndMovingOnesOnlyTheirBars)
{
    editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    auto& e = *editor->getFullEditor();
    editor->setBounds (0, 0, 960, 780);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* row = e.getMeterRow();
    ASSERT_TRUE (row->isShowing());

    PaintProbe probe;
    row->addAndMakeVisible (probe, 0);
    probe.setBounds (row->getLocalBounds());

    const auto meters = [row]
    {
        std::vector<Gui::CompositeMeter*> all;
        for (int i = 0; i < 3; ++i)
            all.push_back (&row->getSection (i).getMeter());
        return all;
    };
    const auto anyMoving = [&]
    {
        for (auto* m : meters())
            if (m->isMoving())
                return true;
        return false;
    };
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto flush = [&]
    {
        MeterTest::pump (20);
        peer->performAnyPendingRepaintsNow();
        MeterTest::pump (20);
    };

    // The first audio after preparing may reset the panels, which repaints them whole once.
    playSine (1000.0, -30.0f, 100);
    MeterTest::pump (200);

    // Silence, in host blocks until the metering thread has published it and the meters have
    // come to rest on it: then a second of frames asks for no repaint of the row.
    EXPECT_TRUE (MeterTest::pumpUntil ([&]
        {
            playSine (1000.0, -200.0f, 16);
            return showsSilence (row->getLevels()) && ! anyMoving(); },
        20000));
    auto* requests = new RepaintRequests();
    editor->setCachedComponentImage (requests);
    flush();
    requests->clear();
    const auto frames = [&] (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            MeterTest::pump (16);
            peer->performAnyPendingRepaintsNow();
        }
    };
    frames (1000);
    const auto rowArea = editor->getLocalArea (row, row->getLocalBounds());
    for (const auto& area : requests->areas)
        EXPECT_FALSE (area.intersects (rowArea)) << "still meters asked for a repaint of " << area.toString();
    editor->setCachedComponentImage (nullptr);
    probe.clear();

    // A tone: the row repaints, but only below the section headers and inside the bars and
    // readouts. Something else may repaint the panel whole once (an exposure, a reset after
    // the engine restarted); a frame of the meters never does.
    juce::Rectangle<int> levels, titles;
    for (int i = 0; i < 3; ++i)
    {
        auto& section = row->getSection (i);
        auto& meter = section.getMeter();
        for (int c = 0; c < 2; ++c)
        {
            const auto& channel = meter.getChannel (c);
            levels = levels.getUnion (row->getLocalArea (&meter, channel.barArea.getUnion (channel.readoutArea).expanded (1)));
        }
        titles = titles.getUnion (row->getLocalArea (&section, section.getTitleLabel().getBounds()));
    }
    const auto within = [&] (juce::Rectangle<int> area) { return levels.contains (area) && ! area.intersects (titles); };
    const auto framesWithin = [&] { return std::count_if (probe.areas.begin(), probe.areas.end(), within); };

    // On a loaded machine frames come late and a meter can settle in two of them, so the level
    // keeps changing until three frames of moving meters have been painted.
    auto toneDb = -6.0f;
    EXPECT_TRUE (MeterTest::pumpUntil ([&]
        {
            playSine (1000.0, toneDb, 60);
            toneDb = toneDb < -10.0f ? -6.0f : -18.0f;
            peer->performAnyPendingRepaintsNow();
            return framesWithin() >= 3; },
        20000));
    frames (300);

    int inside = 0, outside = 0;
    for (const auto& area : probe.areas)
    {
        (within (area) ? inside : outside) += 1;
        if (! within (area))
            std::cerr << "painted outside the meters: " << area.toString() << "\n";
    }
    EXPECT_GE (inside, 3) << "the moving meters were repainted";
    EXPECT_LE (outside, 1) << "paints outside " << levels.toString() << " or over the titles " << titles.toString();
    row->removeChildComponent (&probe);
}

// Guards against an idle instance that keeps drawing: with the window on the display, the
// editor's timers running and the meters at rest, nothing anywhere in the window asks to be
// repainted.
TEST_F (MetersInEditor, AnIdleWindowRepaintsNothing)
{
    editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    auto& e = *editor->getFullEditor();
    editor->setBounds (0, 0, 960, 780);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    auto* requests = new RepaintRequests();
    editor->setCachedComponentImage (requests);
    requests->clear();
    auto* row = e.getMeterRow();
    ASSERT_TRUE (row->isShowing());

    const auto anyMoving = [&]
    {
        for (int i = 0; i < 3; ++i)
            if (row->getSection (i).getMeter().isMoving())
                return true;
        return false;
    };

    // A tone the meters follow and come to rest on, while its last levels are still the
    // published ones: the silence after it has to reach the meters before the window is idle.
    playSine (1000.0, -20.0f, 200);
    EXPECT_TRUE (MeterTest::pumpUntil ([&]
        {
            peer->performAnyPendingRepaintsNow();
            return ! requests->areas.empty() && row->getLevels().get (Levels::input, Levels::leftPeak) > -30.0f && ! anyMoving(); },
        20000))
        << "the meters rose to the tone and came to rest on it";

    // Silence in host blocks until the metering thread has published silence and the meters
    // have come to rest on it. Whatever it publishes later of the silence left in its ring
    // is silence again, so nothing moves once the host stops sending audio.
    EXPECT_TRUE (MeterTest::pumpUntil ([&]
        {
            playSine (1000.0, -200.0f, 16);
            peer->performAnyPendingRepaintsNow();
            return showsSilence (row->getLevels()) && ! anyMoving(); },
        20000))
        << "the meters fell to silence";
    peer->performAnyPendingRepaintsNow();

    requests->clear();
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < end)
    {
        MeterTest::pump (16);
        peer->performAnyPendingRepaintsNow();
    }
    EXPECT_TRUE (requests->areas.empty()) << requests->areas.size() << " repaints of an idle window asked for, over "
                                          << requests->requested.toString();
    editor->setCachedComponentImage (nullptr);
}

// Guards against a meter shown again with what it showed when it was hidden: the row, hidden
// while a loud tone played and shown again in silence, drew the old bars and held number and
// let them fall from there for seconds.
TEST_F (MetersInEditor, AMeterShownAgainStartsFromNowNotFromWhenItWasHidden)
{
    editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    auto& e = *editor->getFullEditor();
    editor->setBounds (0, 0, 960, 780);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* row = e.getMeterRow();
    ASSERT_TRUE (row->isShowing());

    playWithEditor (e, -3.0f, 40);
    settle (e, [&]
        { return row->getSection (0).getMeter().getChannel (0).painted.bar > -6.0f; });
    ASSERT_GT (row->getSection (0).getMeter().getChannel (0).painted.bar, -6.0f);

    e.toggleMeterLayout();
    ASSERT_FALSE (row->isShowing());
    for (int i = 0; i < 30; ++i)
    {
        playSine (1000.0, -200.0f, 16);
        e.timerCallback();
    }
    e.toggleMeterLayout();
    ASSERT_TRUE (row->isShowing());

    // The first paint after showing again: no bar or number from before it was hidden.
    const auto& channel = row->getSection (0).getMeter().getChannel (0);
    EXPECT_LE (channel.painted.bar, -99.0f);
    EXPECT_LE (channel.painted.shownNumber, -99.0f);
    EXPECT_EQ (row->getLevels().get (Levels::input, Levels::leftPeak), -100.0f) << "the old levels are dropped with the backlog";
}
