#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/foundation/widgets/RotaryKnobContainer.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/ParameterHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
void pump (int ms = 0)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Every change and gesture the host would hear of. */
struct HostEdits : juce::AudioProcessorListener
{
    explicit HostEdits (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~HostEdits() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock lock (section);
        edits.add (juce::String (index) + " = " + juce::String (value));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const juce::ScopedLock lock (section);
        edits.add ("begin " + juce::String (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::String list()
    {
        const juce::ScopedLock lock (section);
        return edits.joinIntoString (", ");
    }

    juce::AudioProcessor& processor;
    juce::CriticalSection section;
    juce::StringArray edits;
};

/** The widgets of every kind, as panels make them: a knob whose own range clamps its
    placeholder, the product's drop-down and a toggle. */
struct BoundWidgets
{
    explicit BoundWidgets (juce::AudioProcessorValueTreeState& state)
    {
        knob.setRotaryRange (20.0, 100.0, 0.1); // the placeholder 0.5 clamps to 20
        knob.setDecimalPlaces (1);
        dropDown.setItems ({ "Plain", "Waves", "Grid", "Hero" });
        knobLink = makeSliderAttachment (state, "attack", knob.getSlider());
        comboLink = makeComboBoxAttachment (state, "backgroundStyle", dropDown.getComboBox());
        buttonLink = makeButtonAttachment (state, "multiband", toggle);
    }

    /** What the widgets show, read at once. */
    juce::String shown() const
    {
        return juce::String (knob.getValue(), 1) + " " + knob.getValueText (knob.getValue()) + ", item " + juce::String (dropDown.getSelectedIndex())
               + ", " + (toggle.getToggleState() ? "on" : "off");
    }

    RotaryKnobContainer knob { "attack" };
    RoundedDropDownContainer dropDown;
    juce::ToggleButton toggle;
    std::unique_ptr<ParameterBinding> knobLink, comboLink, buttonLink;
};

void setNonDefaults (ParameterHost& host)
{
    host.automate ("attack", host.state.getParameter ("attack")->convertTo0to1 (64.5f));
    host.automate ("backgroundStyle", 2.0f / 3.0f);
    host.automate ("multiband", 1.0f);
}
} // namespace

// Guards against widgets bound on a host thread that holds the message-manager lock showing
// placeholders until the message loop runs, and their queued notifications writing them.
TEST (ParameterLink, BoundOnAThreadHoldingTheLockShowsTheParameterAtOnceAndWritesNothing)
{
    ParameterHost host;
    setNonDefaults (host);
    const auto before = std::vector<float> { host.value ("attack"), host.value ("backgroundStyle"), host.value ("multiband") };
    HostEdits edits (host);

    std::unique_ptr<BoundWidgets> widgets;
    juce::String shownAtOnce;
    std::atomic<bool> done { false };
    std::thread hostThread ([&]
        {
        const juce::MessageManagerLock lock;
        widgets = std::make_unique<BoundWidgets> (host.state);
        shownAtOnce = widgets->shown();
        done = true; });

    while (! done)
        pump (5);
    hostThread.join();
    EXPECT_EQ (shownAtOnce, "64.5 64.5, item 2, on");

    pump (300);
    EXPECT_EQ (widgets->shown(), "64.5 64.5, item 2, on");
    EXPECT_EQ (edits.list(), "");
    EXPECT_EQ ((std::vector<float> { host.value ("attack"), host.value ("backgroundStyle"), host.value ("multiband") }), before);
}

// Guards against the knob's first value being announced: a queued announcement reaches
// whatever is bound to the slider by the time it runs.
TEST (ParameterLink, AKnobAnnouncesNoFirstValue)
{
    struct Count : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++count; }
        int count = 0;
    } changes;

    RotaryKnobContainer knob ("attack");
    knob.getSlider().addListener (&changes);
    knob.setRotaryRange (20.0, 100.0, 0.1);
    pump (50);
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (knob.getValueLabel().getText(), "20.0") << "the read-out follows the clamp all the same";
    knob.getSlider().removeListener (&changes);
}

// Guards against a widget notification that was queued before a parameter change from another
// thread writing the widget's older value over the parameter's newer one.
TEST (ParameterLink, AStaleWidgetNotificationLosesToAParameterChangeStillQueued)
{
    ParameterHost host;
    BoundWidgets widgets (host.state);

    struct Case
    {
        const char* parameterId;
        std::function<void()> queueWidgetChange;
        float newerValue; // normalised
        std::function<bool()> widgetShowsNewer;
    };

    // Buttons announce clicks synchronously; sliders and combo boxes can queue theirs.
    const Case cases[] = {
        { "attack", [&]
            { widgets.knob.getSlider().setValue (30.0, juce::sendNotificationAsync); },
            host.state.getParameter ("attack")->convertTo0to1 (70.0f), [&]
            { return widgets.knob.getValue() == 70.0; } },
        { "backgroundStyle", [&]
            { widgets.dropDown.getComboBox().setSelectedItemIndex (1, juce::sendNotificationAsync); },
            1.0f, [&]
            { return widgets.dropDown.getSelectedIndex() == 3; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        auto* parameter = host.state.getParameter (c.parameterId);
        c.queueWidgetChange();
        std::thread automation ([&]
            { parameter->setValueNotifyingHost (c.newerValue); });
        automation.join();

        HostEdits edits (host);
        pump (100);
        EXPECT_FLOAT_EQ (parameter->getValue(), c.newerValue);
        EXPECT_TRUE (c.widgetShowsNewer());
        EXPECT_EQ (edits.list(), "");
    }

    // Without a change waiting, the same notification is the widget's own and is written.
    auto* attack = host.state.getParameter ("attack");
    widgets.knob.getSlider().setValue (30.0, juce::sendNotificationAsync);
    pump (100);
    EXPECT_FLOAT_EQ (attack->convertFrom0to1 (attack->getValue()), 30.0f);
}

// Guards against a drop-down being refilled (its selection passes through "none") writing the
// first choice, or a negative value, into its parameter.
TEST (ParameterLink, AClearedDropDownWritesNothing)
{
    ParameterHost host;
    setNonDefaults (host);
    BoundWidgets widgets (host.state);
    HostEdits edits (host);

    for (const auto notification : { juce::sendNotificationSync, juce::sendNotificationAsync })
    {
        widgets.dropDown.getComboBox().clear (notification);
        pump (50);
        EXPECT_FLOAT_EQ (host.value ("backgroundStyle"), 2.0f / 3.0f);
        widgets.dropDown.setItems ({ "Plain", "Waves", "Grid", "Hero" });
    }
    EXPECT_EQ (edits.list(), "");

    // A user's choice is still written, as one gesture.
    widgets.dropDown.getComboBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (host.value ("backgroundStyle"), 1.0f);
    EXPECT_EQ (edits.list(), "begin 2, 2 = 1");
}

TEST (ParameterLink, WidgetsWriteTheUsersChangesAsGestures)
{
    ParameterHost host;
    BoundWidgets widgets (host.state);
    HostEdits edits (host);
    auto& slider = widgets.knob.getSlider();

    slider.setBounds (0, 0, 100, 100);
    {
        const juce::Slider::ScopedDragNotification drag (slider);
        slider.setValue (50.0, juce::sendNotificationSync);
    }
    widgets.toggle.triggerClick();
    pump (50);

    EXPECT_FLOAT_EQ (host.state.getParameter ("attack")->convertFrom0to1 (host.value ("attack")), 50.0f);
    EXPECT_FLOAT_EQ (host.value ("multiband"), 1.0f);
    const auto attack = host.state.getParameter ("attack")->getParameterIndex();
    const auto multiband = host.state.getParameter ("multiband")->getParameterIndex();
    EXPECT_EQ (edits.list(), "begin " + juce::String (attack) + ", " + juce::String (attack) + " = " + juce::String (host.value ("attack"))
                                 + ", begin " + juce::String (multiband) + ", " + juce::String (multiband) + " = 1");
}

TEST (ParameterLink, AParameterChangedOnAnotherThreadArrivesWithTheMessageLoop)
{
    ParameterHost host;
    BoundWidgets widgets (host.state);

    std::thread automation ([&]
        { setNonDefaults (host); });
    automation.join();
    EXPECT_NE (widgets.shown(), "64.5 64.5, item 2, on") << "nothing touched the widgets off the message thread";

    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (widgets.shown() != "64.5 64.5, item 2, on" && juce::Time::getMillisecondCounter() < end)
        pump (5);
    EXPECT_EQ (widgets.shown(), "64.5 64.5, item 2, on");
}
