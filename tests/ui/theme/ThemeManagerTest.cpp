/*
 * These tests drive the one process-wide theme manager through `setSeeds`, then check what follows
 * from it: the stored seeds, the base palette, the colour table in `Theme::Colours` and the change
 * messages sent to listeners. `ThemeTest` puts the manager back to the default seeds around each
 * test, so every case starts from a known theme. The last two tests cover the manager's list of
 * components and the thread check on the colour table.
 */
#include "ThemeTestSupport.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeSeedStore.h"

#include <thread>

namespace
{
struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        if (source == &Theme::ThemeManager::getInstance())
            ++calls;
    }

    int calls = 0;
};

/** Listens to the manager for the life of a test. */
struct ScopedListener
{
    ScopedListener() { Theme::ThemeManager::getInstance().addChangeListener (&listener); }
    ~ScopedListener() { Theme::ThemeManager::getInstance().removeChangeListener (&listener); }

    // Flushes a pending change message at once, without running a message loop. The result is the
    // total since construction, not the number delivered by this call.
    int deliver()
    {
        Theme::ThemeManager::getInstance().dispatchPendingMessages();
        return listener.calls;
    }

    CountingListener listener;
};
} // namespace

TEST_F (ThemeTest, SeedEqualityToleratesTinyFloatDifferences)
{
    Theme::ThemeSeeds a, b;
    // The two values lie either side of the float tolerance: a difference of 0.00005 counts as
    // equal, 0.0002 does not.
    b.pastelAmount = 0.00005f;
    EXPECT_TRUE (a.equals (b));
    b.pastelAmount = 0.0002f;
    EXPECT_FALSE (a.equals (b));

    b = a;
    b.accentPrimary = juce::Colour (0xFEC315FF); // alpha counts: bit for bit
    EXPECT_FALSE (a.equals (b));
    b = a;
    b.sunlightPanelBacking = true;
    EXPECT_FALSE (a.equals (b));
}

TEST_F (ThemeTest, ChangeMessagesAreAsynchronousCoalescedAndOnlyForRealChanges)
{
    ScopedListener listener;

    auto almostDefault = Theme::ThemeSeeds {};
    almostDefault.sunlightStackedPastel = 0.00005f;
    manager().setSeeds (almostDefault);
    EXPECT_EQ (listener.deliver(), 0);
    EXPECT_FLOAT_EQ (manager().getSeeds().sunlightStackedPastel, 0.0f); // not even stored

    manager().setSeeds (Theme::makeFactoryThemeSeeds (2));
    EXPECT_EQ (listener.listener.calls, 0); // nothing synchronous
    // A second real change before delivery merges with the first, so the count goes from 0 to 1,
    // and the listener finds set 3 in place.
    manager().setSeeds (Theme::makeFactoryThemeSeeds (3));
    EXPECT_EQ (listener.deliver(), 1);
    EXPECT_TRUE (manager().getSeeds().equals (Theme::makeFactoryThemeSeeds (3)));
    EXPECT_EQ (manager().getBasePalette().accentPrimary, Theme::buildBasePalette (Theme::makeFactoryThemeSeeds (3)).accentPrimary);
}

TEST_F (ThemeTest, BrightnessAboveHalfSwitchesOnTheSunlightPass)
{
    // The largest channel decides: 7F is 127/255, just under half, while the dark red's 80 is
    // 128/255, just over, although its other channels are zero.
    for (const auto [background, bright] : { std::pair { 0xFF7F7F7Fu, false }, { 0xFF800000u, true }, { 0xFFFAFAFAu, true } })
    {
        Theme::ThemeSeeds seeds;
        seeds.backgroundBase = juce::Colour (background);
        manager().setSeeds (seeds);
        EXPECT_EQ (Theme::Colours::textPrimary.getARGB(), bright ? 0xFF111827u : 0xFFFFFFFFu) << std::hex << background;
        EXPECT_EQ (Theme::Colours::backingDeepOrBlack.getARGB() == 0xFF000000u, ! bright) << std::hex << background;
    }
}

TEST_F (ThemeTest, PanelBackingFlagFollowsItsSeed)
{
    auto seeds = Theme::ThemeSeeds {};
    seeds.sunlightPanelBacking = true;
    manager().setSeeds (seeds);
    EXPECT_TRUE (Theme::Colours::panelBackingFlag);
    manager().setSeeds (Theme::ThemeSeeds {});
    EXPECT_FALSE (Theme::Colours::panelBackingFlag);
}

TEST_F (ThemeTest, RegisteredComponentsAreWeakUniqueAndOrdered)
{
    auto first = std::make_unique<juce::Component>();
    auto second = std::make_unique<juce::Component>();

    manager().registerComponent (first.get());
    manager().registerComponent (second.get());
    // Registering again neither adds a second entry nor moves the first one; null is ignored.
    manager().registerComponent (first.get());
    manager().registerComponent (nullptr);
    EXPECT_EQ (manager().getRegisteredComponents(), (std::vector<juce::Component*> { first.get(), second.get() }));

    // Deleted without being unregistered: the list must drop it by itself.
    first.reset();
    EXPECT_EQ (manager().getRegisteredComponents(), (std::vector<juce::Component*> { second.get() }));

    manager().unregisterComponent (second.get());
    EXPECT_TRUE (manager().getRegisteredComponents().empty());
}

TEST_F (ThemeTest, ColourTableThreadCheckThreaded)
{
    // Only the message thread may touch the table; the debug assertion relies on this check.
    EXPECT_TRUE (Theme::detail::isColourTableThread());

    // Starts as true so that only a real answer from the other thread can turn it false; the join
    // makes the read below race-free.
    bool onOtherThread = true;
    std::thread ([&onOtherThread]
        { onOtherThread = Theme::detail::isColourTableThread(); })
        .join();
    EXPECT_FALSE (onOtherThread);
}
