#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/backgrounds/AuroraBandsBackground.h"
#include "ui/theme/backgrounds/BackgroundTestSupport.h"
#include "ui/theme/backgrounds/BokehBlurBackground.h"
#include "ui/theme/backgrounds/ConcentricRingsBackground.h"
#include "ui/theme/backgrounds/DiamondFieldBackground.h"
#include "ui/theme/backgrounds/HexagonalGridBackgroundQuarn.h"
#include "ui/theme/backgrounds/NoiseGrainBackgroundQuarn.h"
#include "ui/theme/backgrounds/ScanlinesBackground.h"
#include "ui/theme/backgrounds/StarburstRaysBackground.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace BackgroundTest;

namespace
{
class BackgroundContainer : public WidgetTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        WidgetTest::pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    /** The container in a parent (posted changes need one), sized. */
    std::unique_ptr<DynamicBackgroundContainer> makeContainer (bool forceStatic, int width = 320, int height = 200)
    {
        auto container = std::make_unique<DynamicBackgroundContainer> (parameters.state, forceStatic);
        parent.addAndMakeVisible (*container);
        container->setBounds (0, 0, width, height);
        return container;
    }

    Parameters parameters;
    juce::Component parent;
};

BackgroundStyleControls& controlsOf (DynamicBackgroundContainer& c)
{
    return dynamic_cast<BackgroundStyleControls&> (*c.getStyle());
}
} // namespace

// A fresh state shows "Orbs" frozen: the style hidden and its snapshot painted instead.
TEST_F (BackgroundContainer, AFreshStateShowsOrbsFrozen)
{
    for (const auto forceStatic : { false, true })
    {
        auto container = makeContainer (forceStatic);
        EXPECT_EQ (container->getStyleIndex(), 0);
        EXPECT_NE (dynamic_cast<AtmosphericBackground*> (container->getStyle()), nullptr);
        EXPECT_TRUE (container->isFrozen());
        EXPECT_FALSE (container->getStyle()->isVisible());
        ASSERT_TRUE (container->getSnapshot().isValid());
        EXPECT_EQ (container->getSnapshot().getBounds(), container->getLocalBounds());

        const auto painted = WidgetTest::snapshot (*container);
        EXPECT_TRUE (WidgetTest::sameImage (painted, container->getSnapshot()));
    }
}

// Any index outside the table, 27 or negative, gives "Diamonds".
TEST_F (BackgroundContainer, IndexesOutsideTheTableGiveDiamonds)
{
    for (const auto index : { 27, 100, -1 })
    {
        auto style = DynamicBackgroundContainer::makeBackgroundStyle (index, true);
        EXPECT_NE (dynamic_cast<DiamondFieldBackground*> (style.get()), nullptr) << index;
        EXPECT_EQ (dynamic_cast<DiamondFieldBackgroundQuarn*> (style.get()), nullptr) << index;
    }
}

// A frozen or force-static container does no work per frame: its style is hidden, its timer
// stopped and its snapshot taken once; a live one ticks and moves its picture on.
TEST_F (BackgroundContainer, AFrozenContainerDoesNoWorkPerFrame)
{
    parameters.set ("backgroundStyle", 2.0f);
    struct Case
    {
        bool forceStatic, paused;
        bool live;
    };
    for (const auto& c : { Case { false, true, false }, Case { true, false, false }, Case { false, false, true } })
    {
        parameters.set ("bgAnimationPaused", c.paused ? 1.0f : 0.0f);
        juce::Component host;
        host.setSize (320, 200);
        DynamicBackgroundContainer container (parameters.state, c.forceStatic);
        host.addAndMakeVisible (container);
        container.setBounds (host.getLocalBounds());
        WidgetTest::Window window (host);
        WidgetTest::pump (20);

        auto& style = dynamic_cast<BackgroundStyleBase&> (*container.getStyle());
        const auto snapshots = container.getSnapshotCount();
        const auto phase = style.getStoredAnimationTime();
        WidgetTest::pump (450);

        SCOPED_TRACE (juce::String (c.forceStatic ? "static" : "") + (c.paused ? " paused" : " live"));
        EXPECT_EQ (container.isFrozen(), ! c.live);
        EXPECT_EQ (style.isVisible(), c.live);
        EXPECT_EQ (style.isTicking(), c.live);
        EXPECT_EQ (container.getSnapshotCount(), snapshots);
        EXPECT_EQ (container.getSnapshot().isValid(), ! c.live);
        if (c.live)
            EXPECT_GT (style.getStoredAnimationTime(), phase);
        else
            EXPECT_EQ (style.getStoredAnimationTime(), 0.0f);
        host.removeAllChildren();
    }
}

// Resizing a frozen container takes its snapshot again at the new size; a theme change does too,
// in the new colours.
TEST_F (BackgroundContainer, ResizeAndThemeChangeTakeTheSnapshotAgain)
{
    parameters.set ("backgroundStyle", 1.0f);
    auto container = makeContainer (false);
    WidgetTest::pump();
    const auto before = container->getSnapshot();
    const auto count = container->getSnapshotCount();

    container->setSize (400, 240);
    EXPECT_GT (container->getSnapshotCount(), count);
    EXPECT_EQ (container->getSnapshot().getBounds(), juce::Rectangle<int> (400, 240));

    container->setSize (320, 200);
    const auto defaultTheme = container->getSnapshot();
    EXPECT_TRUE (WidgetTest::sameImage (defaultTheme, before));

    // Through the theme walk the editor's tree gets, with the container as the extra root.
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme), &parent);
    EXPECT_FALSE (WidgetTest::sameImage (container->getSnapshot(), defaultTheme));
    DiamondFieldBackground reference (true);
    EXPECT_TRUE (WidgetTest::sameImage (container->getSnapshot(), frame (reference, 320, 200)));

    // A zero-sized container keeps no new snapshot.
    const auto zeroCount = container->getSnapshotCount();
    container->setSize (0, 0);
    EXPECT_EQ (container->getSnapshotCount(), zeroCount);
}

// Turning the pause off releases the snapshot and runs the style; turning it on freezes the
// current picture. A force-static container stays frozen whatever the parameter says.
TEST_F (BackgroundContainer, PauseParameterFreezesAndReleases)
{
    parameters.set ("backgroundStyle", 5.0f);
    auto live = makeContainer (false);
    auto still = makeContainer (true);
    WidgetTest::pump();

    parameters.set ("bgAnimationPaused", 0.0f);
    WidgetTest::pump (20);
    EXPECT_FALSE (live->isFrozen());
    EXPECT_FALSE (live->getSnapshot().isValid());
    EXPECT_TRUE (live->getStyle()->isVisible());
    EXPECT_FALSE (controlsOf (*live).isPaused());
    EXPECT_TRUE (still->isFrozen());
    EXPECT_TRUE (controlsOf (*still).isStaticMode());

    parameters.set ("bgAnimationPaused", 1.0f);
    WidgetTest::pump (20);
    EXPECT_TRUE (live->isFrozen());
    EXPECT_TRUE (live->getSnapshot().isValid());
    EXPECT_FALSE (live->getStyle()->isVisible());
    EXPECT_TRUE (controlsOf (*live).isPaused());

    // The control panel's direct calls pause and resume without touching the snapshot.
    const auto snapshots = live->getSnapshotCount();
    live->startAnimation();
    EXPECT_FALSE (controlsOf (*live).isPaused());
    live->stopAnimation();
    EXPECT_TRUE (controlsOf (*live).isPaused());
    EXPECT_EQ (live->getSnapshotCount(), snapshots);
}

// Without "bgAnimationPaused" the container counts as paused.
TEST_F (BackgroundContainer, AMissingPauseParameterFreezes)
{
    Parameters withoutPause (false);
    DynamicBackgroundContainer container (withoutPause.state, false);
    container.setSize (100, 80);
    EXPECT_TRUE (container.isFrozen());
    EXPECT_TRUE (container.getSnapshot().isValid());
}

// A style or pause change set on another thread is only stored there (no post) and lands on
// the message thread; setting the current index again rebuilds nothing.
TEST_F (BackgroundContainer, AStyleChangeFromAnotherThreadLandsOnTheMessageThread)
{
    auto container = makeContainer (false);
    auto* first = container->getStyle();

    std::thread automation ([this]
        { parameters.set ("backgroundStyle", 13.0f); });
    automation.join();

    EXPECT_EQ (container->getStyleIndex(), 13);
    EXPECT_EQ (container->getStyle(), first);
    WidgetTest::pumpUntil ([&]
        { return container->getStyle() != first; },
        10000);
    EXPECT_NE (dynamic_cast<ScanlinesBackgroundQuarn*> (container->getStyle()), nullptr);
    EXPECT_EQ (container->getStyle()->getBounds(), container->getLocalBounds());
    EXPECT_TRUE (container->isFrozen());

    // The pause switch from another thread too.
    std::thread host ([this]
        { parameters.set ("bgAnimationPaused", 0.0f); });
    host.join();
    EXPECT_TRUE (container->isFrozen());
    WidgetTest::pumpUntil ([&]
        { return ! container->isFrozen(); },
        10000);
    EXPECT_FALSE (container->isFrozen());
    parameters.set ("bgAnimationPaused", 1.0f);
    WidgetTest::pump (20);

    auto* current = container->getStyle();
    parameters.set ("backgroundStyle", 13.0f);
    WidgetTest::pump (20);
    EXPECT_EQ (container->getStyle(), current);

    // Quick changes build only the newest.
    parameters.set ("backgroundStyle", 3.0f);
    parameters.set ("backgroundStyle", 4.0f);
    WidgetTest::pump (20);
    EXPECT_EQ (container->getStyleIndex(), 4);
    EXPECT_NE (dynamic_cast<AuroraBandsBackground*> (container->getStyle()), nullptr);
}

// Guards against the container's parameter listener locking or allocating on a host's audio
// thread: the framework's own message-thread test takes a mutex.
TEST_F (BackgroundContainer, AutomationOnTheAudioThreadAddsNoLockOrAllocation)
{
    auto* styleParameter = parameters.state.getParameter ("backgroundStyle");
    auto* pausedParameter = parameters.state.getParameter ("bgAnimationPaused");

    // What the framework's own notification costs there (its listener lists lock), per change.
    const auto countOnAudioThread = [&] (int firstIndex)
    {
        std::pair<std::size_t, std::size_t> counted { 0, 0 };
        std::thread audio ([&]
            {
                for (int i = 0; i < 20; ++i)
                {
                    const auto styleValue = styleParameter->convertTo0to1 ((float) ((firstIndex + i) % 11));
                    const auto pausedValue = (float) (i % 2);
                    styleParameter->setValue (styleValue);
                    pausedParameter->setValue (pausedValue);
                    ScopedAllocationCounter allocations;
                    ScopedLockCounter locks;
                    styleParameter->sendValueChangedMessageToListeners (styleValue);
                    pausedParameter->sendValueChangedMessageToListeners (pausedValue);
                    counted.first += allocations.count();
                    counted.second += locks.count();
                } });
        audio.join();
        return counted;
    };

    const auto withoutContainer = countOnAudioThread (0);
    auto container = makeContainer (false);
    const auto withContainer = countOnAudioThread (1); // ends on index 9 ("Bokeh"), paused
    EXPECT_EQ (withContainer.first, withoutContainer.first) << "allocations";
    EXPECT_EQ (withContainer.second, withoutContainer.second) << "locks";

    // The message thread still builds the newest style.
    WidgetTest::pumpUntil ([&]
        { return container->getStyleIndex() == 9; },
        10000);
    WidgetTest::pumpUntil ([&]
        { return dynamic_cast<BokehBlurBackground*> (container->getStyle()) != nullptr; },
        10000);
    EXPECT_NE (dynamic_cast<BokehBlurBackground*> (container->getStyle()), nullptr);
    EXPECT_TRUE (container->isFrozen());
}

// A change posted to a container that left its parent, or was deleted, does nothing.
TEST_F (BackgroundContainer, PostedChangesOfAnOrphanOrDeletedContainerAreDropped)
{
    auto orphan = makeContainer (false);
    auto* before = orphan->getStyle();
    parent.removeChildComponent (orphan.get());
    parameters.set ("backgroundStyle", 6.0f);
    WidgetTest::pump (20);
    EXPECT_EQ (orphan->getStyle(), before);
    EXPECT_EQ (orphan->getStyleIndex(), 6);

    auto doomed = makeContainer (false);
    parameters.set ("backgroundStyle", 7.0f);
    parameters.set ("bgAnimationPaused", 0.0f);
    doomed.reset();
    orphan.reset();
    WidgetTest::pump (20);
}

// Guards against a style change that came while the container had no parent being lost for
// good: parented again, it shows the style asked for meanwhile (and rebuilds nothing when the
// style is already the one asked for).
TEST_F (BackgroundContainer, AContainerParentedAgainShowsTheStyleAskedForMeanwhile)
{
    auto container = makeContainer (false);
    parent.removeChildComponent (container.get());
    parameters.set ("backgroundStyle", 6.0f);
    WidgetTest::pump (20);
    ASSERT_NE (dynamic_cast<AtmosphericBackground*> (container->getStyle()), nullptr) << "dropped while without a parent";

    parent.addAndMakeVisible (*container);
    EXPECT_NE (dynamic_cast<ConcentricRingsBackground*> (container->getStyle()), nullptr);
    EXPECT_EQ (container->getStyle()->getBounds(), container->getLocalBounds());
    EXPECT_TRUE (container->isFrozen());
    EXPECT_TRUE (container->getSnapshot().isValid());

    auto* rings = container->getStyle();
    parent.removeChildComponent (container.get());
    parent.addAndMakeVisible (*container);
    EXPECT_EQ (container->getStyle(), rings);
}

// Guards against a style change made on another thread while the container is being built
// (after it read the parameter, before it listened) being missed until the next change. The
// first style is the slowest to build, so the change lands inside the construction at most of
// these delays.
TEST_F (BackgroundContainer, AChangeDuringConstructionIsNotMissed)
{
    for (const auto delayMs : { 0, 1, 2, 4, 8, 16 })
    {
        SCOPED_TRACE (delayMs);
        parameters.set ("backgroundStyle", 22.0f);
        std::atomic<bool> started { false };
        std::thread host ([&]
            {
                while (! started.load())
                    std::this_thread::yield();
                std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
                parameters.set ("backgroundStyle", 3.0f); });
        started = true;
        auto container = makeContainer (false);
        host.join();

        const auto starburst = [&]
        { return dynamic_cast<StarburstRaysBackground*> (container->getStyle()) != nullptr; };
        EXPECT_TRUE (WidgetTest::pumpUntil (starburst, 1000));
        EXPECT_EQ (container->getStyleIndex(), 3);
        container.reset();
    }
}

// The audio-reactive twins get the sources the editor hands the container, whenever the style
// or the sources come later.
TEST_F (BackgroundContainer, SourcesReachTheAudioReactiveTwins)
{
    DisplayState display;
    StereoPairFifo ring (5);
    auto container = makeContainer (false);
    container->setSourceAndRefresh (&display);
    container->setSecondarySource (&ring);
    container->setSampleRateSource ([]
        { return 96000.0; });

    parameters.set ("backgroundStyle", 21.0f);
    WidgetTest::pump (20);
    auto* grain = dynamic_cast<NoiseGrainBackgroundQuarn*> (container->getStyle());
    ASSERT_NE (grain, nullptr);
    EXPECT_EQ (grain->getRing(), &ring);
    EXPECT_EQ (grain->getDisplayState(), &display);
    EXPECT_FLOAT_EQ (grain->getLevel(), 0.38f);
    EXPECT_EQ (grain->getSampleRate(), 96000.0);

    parameters.set ("backgroundStyle", 18.0f);
    WidgetTest::pump (20);
    auto* hexagons = dynamic_cast<HexagonalGridBackgroundQuarn*> (container->getStyle());
    ASSERT_NE (hexagons, nullptr);
    EXPECT_EQ (hexagons->getDisplayState(), &display);
}
