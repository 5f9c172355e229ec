/*
 * Checks a drawer that slides in from the right edge of its parent, without waiting for real time.
 * The fixture gives the drawer a clock that reads a plain counter; each step moves that counter
 * and then calls the timer callback by hand, so progress at a chosen millisecond is exact. Two
 * further counters record how often a slide completed in either direction. Only the threading test
 * runs the message loop, because calls from another thread take effect there.
 */
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/EasingAndContrast.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A parent with one drawer whose animation runs on a clock the test moves. */
class RightSlidePanelHostTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        parent.setSize (1000, 700);
        host = std::make_unique<RightSlidePanelHost>();
        // Reads the fixture's counter on each call, so time stands still between steps however
        // long the test takes.
        host->clock = [this]
        { return now; };
        host->onFullyShown = [this]
        { ++shown; };
        host->onFullyHidden = [this]
        { ++hidden; };
        parent.addChildComponent (*host);
    }

    void TearDown() override
    {
        // The drawer goes while its parent and the counters its callbacks capture still exist, and
        // before the base fixture is torn down.
        host.reset();
        WidgetTest::WidgetFixture::TearDown();
    }

    /** One 8 ms animation step. */
    void step (int ms = RightSlidePanelHost::stepMs)
    {
        // Time has to move before the callback, which otherwise would see no time elapsed.
        now += ms;
        host->timerCallback();
    }

    void slideToEnd()
    {
        // At 8 ms a step, 60 steps cover 480 ms, more than a 300 ms slide needs; the limit keeps a
        // timer that never stops from hanging the test.
        for (int i = 0; i < 60 && host->isTimerRunning(); ++i)
            step();
    }

    juce::Component parent;
    std::unique_ptr<RightSlidePanelHost> host;
    juce::int64 now = 100000;
    int shown = 0, hidden = 0;
};
} // namespace

TEST_F (RightSlidePanelHostTest, SlidesInFromTheRightEdgeBelowTheTopInset)
{
    host->updateBoundsInParent();
    // The top inset of 40 leaves 700 - 40 = 660 for the height.
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (1000, 40, 420, 660)) << "just beyond the right edge";

    host->show();
    EXPECT_TRUE (host->isOpen());
    EXPECT_TRUE (host->isVisible());
    EXPECT_TRUE (host->isTimerRunning());
    EXPECT_EQ (host->getTimerInterval(), 8);

    // Half of the 300 ms slide, so the easing curve is evaluated at 0.5.
    step (150);
    const auto halfway = cubicBezierEase (0.5f, 0.4f, 0.0f, 0.2f, 1.0f);
    EXPECT_NEAR (host->getProgress(), halfway, 1.0e-5f);
    EXPECT_EQ (host->getX(), 1000 - (int) (420.0f * halfway));
    EXPECT_EQ (shown, 0);

    step (150);
    EXPECT_EQ (host->getProgress(), 1.0f);
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (580, 40, 420, 660));
    EXPECT_FALSE (host->isTimerRunning());
    EXPECT_EQ (shown, 1);
    EXPECT_TRUE (host->getGlassCard().hasBlur()) << "the backdrop is captured";

    // Fully in: show again does nothing.
    host->show();
    EXPECT_FALSE (host->isTimerRunning());
    EXPECT_EQ (shown, 1);
}

TEST_F (RightSlidePanelHostTest, HideOfADrawerNeverShownDoesNothing)
{
    host->hide();
    EXPECT_FALSE (host->isTimerRunning());
    EXPECT_FALSE (host->isVisible());
    EXPECT_EQ (hidden, 0);
}

TEST_F (RightSlidePanelHostTest, ReversalAt60PercentSlidesOutFromThereOverTheFullTime)
{
    host->show();
    while (host->getProgress() < 0.6f)
        step();
    const auto from = host->getProgress();
    // Steps of 8 ms must stop close above 0.6, or the reversal would start from another place than
    // the test intends.
    ASSERT_LT (from, 0.7f);

    host->hide();
    EXPECT_FALSE (host->isOpen());
    EXPECT_TRUE (host->isVisible()) << "visible until the slide-out completes";

    step();
    EXPECT_LT (host->getProgress(), from);
    EXPECT_GT (host->getProgress(), 0.5f * from) << "no jump to fully shown or to the end";

    // Not over after 290 ms: the slide-out takes its full 300 ms from where it started.
    step (290 - RightSlidePanelHost::stepMs);
    // The two steps add up to 8 + 282 = 290 ms since the reversal.
    EXPECT_GT (host->getProgress(), 0.0f);
    EXPECT_EQ (hidden, 0);
    step (10);
    EXPECT_EQ (host->getProgress(), 0.0f);
    EXPECT_FALSE (host->isVisible());
    EXPECT_EQ (hidden, 1);
    EXPECT_EQ (shown, 0);

    // Shown again during a slide-out: it comes back from where it is.
    host->show();
    step (100);
    host->hide();
    step (50);
    const auto partway = host->getProgress();
    host->show();
    step();
    EXPECT_GT (host->getProgress(), partway);
    slideToEnd();
    // Counts the whole test: both earlier slide-ins were reversed before completing, so only the
    // last one reports.
    EXPECT_EQ (shown, 1);
}

TEST_F (RightSlidePanelHostTest, DrawerFitsSmallParents)
{
    parent.setSize (300, 700);
    host->show();
    slideToEnd();
    // The 420 wide drawer shrinks to the parent's 300 and therefore starts at x = 0.
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (0, 40, 300, 660));

    parent.setSize (300, 30);
    host->updateBoundsInParent();
    // With a parent only 30 high, the inset of 40 is cut to 30 and the height stays at 1 instead
    // of becoming negative.
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (0, 30, 300, 1));
}

TEST_F (RightSlidePanelHostTest, OwnsItsContentAndLetsItFillTheHost)
{
    auto first = std::make_unique<juce::Component>();
    // Becomes null when the component is deleted, which makes the deletion visible below.
    juce::Component::SafePointer<juce::Component> firstRef (first.get());
    host->setContent (std::move (first));
    host->setBounds (0, 0, 420, 600);
    EXPECT_EQ (firstRef->getBounds(), host->getLocalBounds());
    EXPECT_EQ (firstRef->getParentComponent(), host.get());

    host->setContent (std::make_unique<juce::Component>());
    EXPECT_EQ (firstRef.getComponent(), nullptr) << "the previous content is deleted";
    EXPECT_EQ (host->getContent()->getBounds(), host->getLocalBounds());
}

TEST_F (RightSlidePanelHostTest, ShowAndHideFromAnotherThreadArePostedAndDroppedWhenTheHostHasGone)
{
    std::thread worker ([this]
        { host->show(); });
    worker.join();
    // The worker has already finished, so a drawer still closed here shows that the call was
    // queued, not run on that thread.
    EXPECT_FALSE (host->isOpen());
    WidgetTest::pump (20);
    EXPECT_TRUE (host->isOpen());

    std::thread late ([this]
        { host->hide(); });
    late.join();
    // Deleted before the message loop runs again, while the hide is still queued.
    host.reset();
    WidgetTest::pump (20); // the posted hide finds nothing (and must not touch freed memory)
}

TEST_F (RightSlidePanelHostTest, WithoutAParentTheAnimationStops)
{
    host->show();
    parent.removeChildComponent (host.get());
    // The first callback after the removal has to stop the timer, without reporting a completed
    // slide.
    step();
    EXPECT_FALSE (host->isTimerRunning());
    EXPECT_EQ (shown, 0);
}
