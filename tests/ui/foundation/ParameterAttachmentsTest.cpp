/*
 * Checks the link between a toggle button and a parameter in both directions, across threads, and
 * for a parameter that does not exist. Clicks and changes from other threads take effect through
 * the message loop, so the tests pump it before looking at the result. A host change made on the
 * message thread needs no pumping.
 */
#include "ui/foundation/ParameterAttachments.h"
#include "ui/widgets/ParameterHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** Counts the button's click notifications. */
struct Clicks : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++count; }
    int count = 0;
};

void pump (int ms = 0)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

TEST (MakeButtonAttachment, KeepsButtonAndParameterInStepBothWays)
{
    ParameterHost host;
    juce::ToggleButton button;
    button.setClickingTogglesState (true);
    // Set before binding, so that the button can only be on if the attachment reads the parameter
    // at creation.
    host.automate ("multiband", 1.0f);

    auto attachment = makeButtonAttachment (host.state, "multiband", button);
    ASSERT_NE (attachment, nullptr);
    EXPECT_TRUE (button.getToggleState()) << "the button starts from the parameter";

    // A click writes the parameter.
    button.triggerClick();
    // triggerClick only posts the click, so nothing has changed until the loop runs.
    pump();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_LT (host.value ("multiband"), 0.5f);

    // A host change sets the button with a synchronous click, so its listeners run at once.
    Clicks clicks;
    // Added after the user's click, so the count covers the host change alone.
    button.addListener (&clicks);
    host.automate ("multiband", 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks.count, 1);
    // The listener is destroyed before the button, which would otherwise keep a dangling pointer.
    button.removeListener (&clicks);
}

TEST (MakeButtonAttachment, AChangeOnAnotherThreadArrivesOnTheMessageThread)
{
    ParameterHost host;
    juce::ToggleButton button;
    auto attachment = makeButtonAttachment (host.state, "multiband", button);

    std::thread automation ([&]
        { host.state.getParameter ("multiband")->setValueNotifyingHost (1.0f); });
    automation.join();
    // The thread has finished but the loop has not run since, so the change must still be waiting.
    EXPECT_FALSE (button.getToggleState()) << "nothing touched the button off the message thread";

    // Pumps in short slices and leaves as soon as the change arrives; the two seconds are only the
    // limit for failure.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! button.getToggleState() && juce::Time::getMillisecondCounter() < end)
        pump (5);
    EXPECT_TRUE (button.getToggleState());
}

TEST (MakeButtonAttachment, AMissingParameterGivesAnEmptyHolderAndAFreeButton)
{
    ParameterHost host;
    juce::ToggleButton button;
    button.setClickingTogglesState (true);
    const auto before = host.state.copyState().toXmlString();

    auto attachment = makeButtonAttachment (host.state, "no_such_parameter", button);
    ASSERT_NE (attachment, nullptr) << "never null";

    button.triggerClick();
    pump();
    EXPECT_TRUE (button.getToggleState()) << "the button still works on its own";
    EXPECT_EQ (host.state.copyState().toXmlString(), before) << "and writes nothing";

    // Dropping the holder must leave the button usable: the next click turns it from on to off.
    attachment.reset();
    button.triggerClick();
    pump();
    EXPECT_FALSE (button.getToggleState());
}
