#include "ui/editor/EditorTestSupport.h"

#include "support/ExpectedParameterLayout.h"
#include "ui/foundation/widgets/RotaryKnobContainer.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/limiter/ControlPanel.h"
#include "ui/limiter/LimiterSlotPanel.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

using namespace EditorTest;

namespace
{
/** The editor's own navigation state, which it may restore on opening. */
bool isNavigationState (const juce::String& id)
{
    return (id.startsWith ("nav") && id.endsWith ("_button")) || id == "right_column_open" || id == "graph_inspector_active";
}

/** True while the test plays the host setting a parameter: the host is not told of its own change. */
thread_local bool hostIsSetting = false;

/** Every parameter change and gesture that reaches the host, from whatever thread; changes of
    the navigation state only when they repeat the value the parameter had. */
struct HostEdits : juce::AudioProcessorListener
{
    explicit HostEdits (juce::AudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            lastValues.push_back (parameter->getValue());
        processor.addListener (this);
    }
    ~HostEdits() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::scoped_lock lock (mutex);
        const auto repeated = lastValues[(size_t) index] == value;
        lastValues[(size_t) index] = value;
        if (hostIsSetting)
            return;
        if (repeated || ! isNavigationState (nameOf (index)))
            edits.add (nameOf (index) + " = " + juce::String (value) + (repeated ? " (repeated)" : ""));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const std::scoped_lock lock (mutex);
        edits.add ("begin " + nameOf (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::String nameOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return p->getParameterID();
        return juce::String (index);
    }

    juce::String list()
    {
        const std::scoped_lock lock (mutex);
        return edits.joinIntoString (", ");
    }

    juce::AudioProcessor& processor;
    std::mutex mutex;
    std::vector<float> lastValues;
    juce::StringArray edits;
};

std::vector<float> valuesOf (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** The ids whose values differ between two readings, the navigation state aside. */
juce::String differences (juce::AudioProcessor& p, const std::vector<float>& before, const std::vector<float>& after)
{
    juce::StringArray changed;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[(int) i]);
                parameter != nullptr && ! isNavigationState (parameter->getParameterID()))
                changed.add (parameter->getParameterID() + ": " + juce::String (before[i]) + " -> " + juce::String (after[i]));
    return changed.joinIntoString (", ");
}

/** Moves every automatable parameter off its default (the limiter types and the test run's
    button stay for the caller), each to a value a placeholder of a control is unlikely to hit.
    The seed picks another set of values. */
void setNonDefaultValues (YSRALimiterAudioProcessor& p, float seed)
{
    for (const auto& row : ExpectedLayout::expectedLayout)
    {
        const juce::String id (row.id);
        if (row.flags[0] != 'A' || id.startsWith ("typeLimiter") || id == "reserveTestButton" || id == "current_language")
            continue;

        auto* parameter = p.getParameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << row.id;
        const auto defaultValue = parameter->getDefaultValue();
        auto target = parameter->convertTo0to1 (parameter->convertFrom0to1 (seed));

        if (row.kind == ExpectedLayout::Kind::Bool)
            target = defaultValue > 0.5f ? 0.0f : 1.0f;
        else if (std::abs (target - defaultValue) < 1.0e-3f)
            target = parameter->convertTo0to1 (parameter->convertFrom0to1 (1.0f - seed));

        parameter->setValueNotifyingHost (target);
    }
}

void setType (YSRALimiterAudioProcessor& p, const char* id, int type)
{
    auto* parameter = p.getParameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) type));
}

/** The bound controls of the limiter columns that do not show their parameter's value. */
juce::StringArray controlsOutOfStep (MasterEditor& editor, juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray wrong;
    auto* slot = editor.getFullEditor()->getLimiterSlotPanel();
    if (slot == nullptr)
        return { "no limiter panel" };

    for (const auto& binding : slot->getControlPanel().getBindings())
    {
        auto* parameter = parameters.getParameter (binding.parameterId);
        if (! binding.bound || parameter == nullptr)
            continue;

        const auto plain = parameter->convertFrom0to1 (parameter->getValue());
        juce::String shown;

        if (auto* slider = dynamic_cast<juce::Slider*> (binding.control))
        {
            if (std::abs (slider->getValue() - plain) > 1.0e-4 * juce::jmax (1.0, std::abs ((double) plain)))
                shown = juce::String (slider->getValue());
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (binding.control))
        {
            const auto expected = juce::roundToInt (parameter->getValue() * (float) (box->getNumItems() - 1));
            if (box->getSelectedItemIndex() != expected)
                shown = "item " + juce::String (box->getSelectedItemIndex());
        }
        else if (auto* button = dynamic_cast<juce::Button*> (binding.control))
        {
            if (button->getToggleState() != (plain >= 0.5f))
                shown = button->getToggleState() ? "on" : "off";
        }

        if (shown.isNotEmpty())
            wrong.add (binding.parameterId + " shows " + shown + " for " + juce::String (plain));
    }
    return wrong;
}

/** A plug-in window as a host shows it: the editor inside a top-level window of its size. */
struct HostWindow
{
    explicit HostWindow (juce::AudioProcessorEditor& e)
        : editor (e)
    {
        window.addAndMakeVisible (editor);
        window.setSize (editor.getWidth(), editor.getHeight());
        window.setTopLeftPosition (40, 40);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }
    ~HostWindow()
    {
        window.removeChildComponent (&editor);
        window.removeFromDesktop();
    }

    juce::AudioProcessorEditor& editor;
    juce::Component window;
};

class EditorOpeningWritesNothing : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<YSRALimiterAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    /** Opens the window as the Linux VST3 wrapper does: a host thread builds the editor while
        holding the message-manager lock, the framework's message thread (this one) still
        running; then the host thread takes the message loop over, shows the window, runs the
        loop for a while, closes the window and hands the loop back. */
    void openOnHostThread (int pumpMs, const std::function<void()>& whileBuilding = {}, const std::function<void()>& beforeHandover = {})
    {
        std::atomic<bool> built { false }, released { false };
        std::thread host ([&]
            {
            {
                const juce::MessageManagerLock lock;
                if (whileBuilding)
                    whileBuilding();
                editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
            }
            if (beforeHandover)
                beforeHandover();
            built = true;

            // The wrapper stops its own message thread before the host's loop takes over: two
            // threads dispatching at once would share the framework's queues unguarded.
            while (! released)
                std::this_thread::yield();

            // The wrapper's attach: the host's run loop becomes the message thread.
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            if (editor != nullptr)
            {
                {
                    HostWindow window (*editor);
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (pumpMs);
                    wrongWhileOpen = controlsOutOfStep (*editor, parameters());
                }
                editor.reset();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            } });

        // The message thread keeps running until the host thread has taken the lock and built.
        while (! built)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        released = true;

        host.join();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        ASSERT_TRUE (wrongWhileOpen.isEmpty() || wrongWhileOpen[0] != "no limiter panel");
    }

    /** Opens on the message thread, as the stand-alone program and hosts that build editors
        there do, and closes after the loop has run. */
    void openOnMessageThread (int pumpMs)
    {
        editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        {
            HostWindow window (*editor);
            pump (pumpMs);
            wrongWhileOpen = controlsOutOfStep (*editor, parameters());
        }
        editor.reset();
        pump (20);
    }

    juce::StringArray wrongWhileOpen;
};
} // namespace

// Guards against opening the window writing placeholder values of the controls into the
// parameters when the editor is built on a host thread that holds the message-manager lock.
TEST_F (EditorOpeningWritesNothing, OnAHostThreadThenAgain)
{
    setNonDefaultValues (*processor, 0.37f);
    pump (20);
    const auto before = valuesOf (*processor);
    HostEdits edits (*processor);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening == 0 ? "first opening" : "reopened");
        openOnHostThread (2000);
        EXPECT_EQ (edits.list(), "");
        EXPECT_EQ (differences (*processor, before, valuesOf (*processor)), "");
        EXPECT_EQ (wrongWhileOpen.joinIntoString ("\n"), "");
    }
}

TEST_F (EditorOpeningWritesNothing, OnTheMessageThreadThenAgain)
{
    setNonDefaultValues (*processor, 0.63f);
    pump (20);
    const auto before = valuesOf (*processor);
    HostEdits edits (*processor);

    for (int opening = 0; opening < 2; ++opening)
    {
        openOnMessageThread (2000);
        EXPECT_EQ (edits.list(), "");
        EXPECT_EQ (differences (*processor, before, valuesOf (*processor)), "");
        EXPECT_EQ (wrongWhileOpen.joinIntoString ("\n"), "");
    }
}

// Guards against a reopened window putting back the values of the previous opening after the
// host restored a project with the window closed.
TEST_F (EditorOpeningWritesNothing, AfterAStateLoadedWithTheWindowClosed)
{
    setNonDefaultValues (*processor, 0.37f);
    openOnHostThread (300);

    YSRALimiterAudioProcessor other;
    setNonDefaultValues (other, 0.81f);
    setType (other, "typeLimiter1Slot1", 2);
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    // Hosts restore a project on their own thread.
    std::thread restore ([&]
        { processor->setStateInformation (saved.getData(), (int) saved.getSize()); });
    restore.join();
    pump (200);

    const auto loaded = valuesOf (*processor);
    HostEdits edits (*processor);

    for (const auto onHostThread : { true, false })
    {
        SCOPED_TRACE (onHostThread ? "on a host thread" : "on the message thread");
        if (onHostThread)
            openOnHostThread (1500);
        else
            openOnMessageThread (1500);
        EXPECT_EQ (edits.list(), "");
        EXPECT_EQ (differences (*processor, loaded, valuesOf (*processor)), "");
        EXPECT_EQ (wrongWhileOpen.joinIntoString ("\n"), "");
    }
}

TEST_F (EditorOpeningWritesNothing, WithEachLimiterTypeSelected)
{
    setNonDefaultValues (*processor, 0.37f);

    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE ("limiter 1 type " + juce::String (type));
        setType (*processor, "typeLimiter1Slot1", type);
        setType (*processor, "typeLimiter2Slot1", 3 - type);
        pump (50);
        const auto before = valuesOf (*processor);
        HostEdits edits (*processor);

        openOnHostThread (700);
        EXPECT_EQ (edits.list(), "");
        EXPECT_EQ (differences (*processor, before, valuesOf (*processor)), "");
        EXPECT_EQ (wrongWhileOpen.joinIntoString ("\n"), "");
    }
}

// Guards against a control's stale value reaching its parameter when the host loads a state on
// its own thread while another of its threads builds the window.
TEST_F (EditorOpeningWritesNothing, AStateLoadedWhileTheWindowIsBuilt)
{
    setNonDefaultValues (*processor, 0.37f);

    YSRALimiterAudioProcessor other;
    setNonDefaultValues (other, 0.81f);
    setType (other, "typeLimiter1Slot1", 3);
    setType (other, "typeLimiter2Slot1", 2);
    juce::MemoryBlock saved;
    other.getStateInformation (saved);
    const auto expected = valuesOf (other);

    std::mutex mutex;
    std::condition_variable cv;
    bool building = false;
    std::thread restore ([&]
        {
        {
            std::unique_lock lock (mutex);
            cv.wait_for (lock, std::chrono::seconds (30), [&] { return building; });
        }
        processor->setStateInformation (saved.getData(), (int) saved.getSize()); });

    openOnHostThread (1500, [&]
        {
        {
            const std::scoped_lock lock (mutex);
            building = true;
        }
        cv.notify_one(); });
    restore.join();
    pump (200);

    // Whatever the interleaving, the loaded values stand, and the open window showed them.
    EXPECT_EQ (differences (*processor, expected, valuesOf (*processor)), "");
    openOnHostThread (500);
    EXPECT_EQ (wrongWhileOpen.joinIntoString ("\n"), "");
}

namespace
{
/** Sets a parameter as a host's automation or edit does: the processor's listeners (the host)
    are not told back of the host's own change. */
void setAsHost (juce::AudioProcessorParameter& parameter, float normalised)
{
    const juce::ScopedValueSetter<bool> host (hostIsSetting, true);
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}
} // namespace

// Host changes made while the window is built (automation on the audio thread) or after it was
// built but before the host hands the message loop over stand, and the controls show them.
TEST_F (EditorOpeningWritesNothing, HostChangesWhileBuildingAndBeforeTheHandoverStand)
{
    setNonDefaultValues (*processor, 0.37f);
    pump (20);

    std::vector<juce::RangedAudioParameter*> floats;
    for (const auto& row : ExpectedLayout::expectedLayout)
        if (row.flags[0] == 'A' && row.kind != ExpectedLayout::Kind::Bool && ! juce::String (row.id).startsWith ("typeLimiter")
            && juce::String (row.id) != "current_language")
            floats.push_back (processor->getParameters().getParameter (row.id));
    ASSERT_GT (floats.size(), 10u);

    HostEdits edits (*processor);
    std::atomic<bool> automate { true };
    std::atomic<int> rounds { 0 };
    std::thread audio ([&]
        {
            for (int i = 0; automate || rounds < 50; ++i, ++rounds)
                for (size_t k = 0; k < floats.size(); k += 3)
                    setAsHost (*floats[k], (i % 2) == 0 ? 0.2f : 0.8f);
            // The automation's last word.
            for (size_t k = 0; k < floats.size(); k += 3)
                setAsHost (*floats[k], 0.3f); });

    openOnHostThread (1500, [] {}, [&]
        {
            // The view exists, the loop is not the host's yet: the host sets the others.
            for (size_t k = 0; k < floats.size(); ++k)
                if (k % 3 != 0)
                    setAsHost (*floats[k], 0.55f);
            automate = false;
            audio.join(); });

    for (size_t k = 0; k < floats.size(); ++k)
    {
        const auto expected = floats[k]->convertTo0to1 (floats[k]->convertFrom0to1 (k % 3 == 0 ? 0.3f : 0.55f));
        EXPECT_NEAR (floats[k]->getValue(), expected, 1.0e-6f) << floats[k]->getParameterID();
    }
    EXPECT_EQ (edits.list(), "");
    EXPECT_EQ (wrongWhileOpen.joinIntoString ("\n"), "");
}

// The user's own changes still reach the host, each as a gesture: a knob drag, a value typed
// into a knob's read-out, a drop-down pick (which arrives asynchronously) and a toggle click.
TEST_F (EditorOpeningWritesNothing, UserChangesStillReachTheHostAsGestures)
{
    setNonDefaultValues (*processor, 0.37f);
    pump (20);
    editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    HostWindow window (*editor);
    pump (300);

    auto* slot = editor->getFullEditor()->getLimiterSlotPanel();
    ASSERT_NE (slot, nullptr);
    RotaryKnobContainer* knob = nullptr;
    juce::ComboBox* box = nullptr;
    juce::Button* toggle = nullptr;
    juce::String knobId, boxId, toggleId;
    for (const auto& binding : slot->getControlPanel().getBindings())
    {
        if (! binding.bound)
            continue;
        if (auto* k = dynamic_cast<RotaryKnobContainer*> (binding.control->getParentComponent()); k != nullptr && knob == nullptr)
            std::tie (knob, knobId) = std::make_tuple (k, binding.parameterId);
        else if (auto* b = dynamic_cast<juce::ComboBox*> (binding.control); b != nullptr && box == nullptr)
            std::tie (box, boxId) = std::make_tuple (b, binding.parameterId);
        else if (auto* t = dynamic_cast<juce::Button*> (binding.control); t != nullptr && toggle == nullptr && binding.parameterId.contains ("Enable"))
            std::tie (toggle, toggleId) = std::make_tuple (t, binding.parameterId);
    }
    ASSERT_TRUE (knob != nullptr && box != nullptr && toggle != nullptr);

    auto plainOf = [this] (const juce::String& id)
    {
        auto* p = parameters().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    };

    {
        SCOPED_TRACE ("typed value at the knob's minimum");
        HostEdits edits (*processor);
        const auto minimum = knob->getSlider().getMinimum();
        knob->getValueLabel().setText (juce::String (minimum), juce::sendNotificationSync);
        EXPECT_TRUE (edits.list().startsWith ("begin " + knobId + ", " + knobId + " = 0")) << edits.list();
        EXPECT_NEAR (plainOf (knobId), minimum, 1.0e-4);
        pump (300); // the product's history takes the entry
    }
    {
        SCOPED_TRACE ("knob drag to its maximum, then undone");
        HostEdits edits (*processor);
        const auto plainBefore = plainOf (knobId);
        {
            const juce::Slider::ScopedDragNotification drag (knob->getSlider());
            knob->getSlider().setValue (knob->getSlider().getMaximum(), juce::sendNotificationSync);
        }
        EXPECT_TRUE (edits.list().startsWith ("begin " + knobId + ", " + knobId + " = 1")) << edits.list();
        EXPECT_FLOAT_EQ (parameters().getParameter (knobId)->getValue(), 1.0f);

        // The drag is one entry of the product's history, and undoing it moves the knob back to
        // the typed value.
        pump (300);
        EXPECT_TRUE (processor->undoProductState());
        pump (300);
        EXPECT_NEAR (plainOf (knobId), plainBefore, 1.0e-4);
        EXPECT_NEAR (knob->getSlider().getValue(), plainBefore, 1.0e-4);
    }
    {
        SCOPED_TRACE ("drop-down pick");
        HostEdits edits (*processor);
        const auto pick = (box->getSelectedItemIndex() + 1) % box->getNumItems();
        box->setSelectedItemIndex (pick); // as the popup's choice: a queued notification
        pump (100);
        EXPECT_TRUE (edits.list().startsWith ("begin " + boxId)) << edits.list();
        EXPECT_EQ (juce::roundToInt (parameters().getParameter (boxId)->getValue() * (float) (box->getNumItems() - 1)), pick);
    }
    {
        SCOPED_TRACE ("toggle click");
        HostEdits edits (*processor);
        const auto wasOn = plainOf (toggleId) >= 0.5f;
        toggle->triggerClick();
        pump (100);
        EXPECT_TRUE (edits.list().contains ("begin " + toggleId)) << edits.list();
        EXPECT_EQ (plainOf (toggleId) >= 0.5f, ! wasOn);
    }
}

// Fifty openings and closings, each window destroyed while changes the host made on its own
// thread are still queued for its controls: nothing crashes, nothing is written, and the last
// window shows the host's values.
TEST_F (EditorOpeningWritesNothing, FiftyQuickOpeningsWithHostChangesStillQueued)
{
    setNonDefaultValues (*processor, 0.37f);
    pump (20);

    std::vector<juce::RangedAudioParameter*> floats;
    for (const auto& row : ExpectedLayout::expectedLayout)
        if (row.flags[0] == 'A' && row.kind != ExpectedLayout::Kind::Bool && ! juce::String (row.id).startsWith ("typeLimiter")
            && juce::String (row.id) != "current_language")
            floats.push_back (processor->getParameters().getParameter (row.id));

    HostEdits edits (*processor);
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        std::thread host ([&]
            {
                for (auto* parameter : floats)
                    setAsHost (*parameter, (cycle % 2) == 0 ? 0.25f : 0.75f); });
        host.join();
        editor.reset();
        pump (2);
    }

    openOnMessageThread (300);
    EXPECT_EQ (edits.list(), "");
    EXPECT_EQ (wrongWhileOpen.joinIntoString ("\n"), "");
    for (auto* parameter : floats)
        EXPECT_NEAR (parameter->getValue(), parameter->convertTo0to1 (parameter->convertFrom0to1 (0.75f)), 1.0e-6f);
}

// Guards against a graph display writing its settings back when the editor opens with every kind
// of graph in the graphs column, built on a host thread as the Linux VST3 wrapper does.
TEST_F (EditorOpeningWritesNothing, WithEveryGraphKindInTheColumnOnAHostThread)
{
    setNonDefaultValues (*processor, 0.41f);
    processor->getParameters().state.setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    juce::String layout ("<GraphLayout version=\"1\" mode=\"full\">");
    for (auto* kind : { "vectorscope", "polar_sample", "polar_level", "spectrum", "spectrogram", "waveform", "metering", "loudness" })
        layout << "<Graph kind=\"" << kind << "\" region=\"column\"/>";
    layout << "</GraphLayout>";
    storeGraphLayoutInState (processor->getParameters(), GraphLayout::PanelMode::full, layout);
    pump (20);
    const auto before = valuesOf (*processor);
    HostEdits edits (*processor);

    int hostedKinds = 0;
    openOnHostThread (2000, {}, [&]
        {
            const juce::MessageManagerLock lock;
            std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
            {
                if (auto* panel = dynamic_cast<GraphPanel*> (&c))
                    for (auto kind : { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel, GraphKind::spectrum,
                             GraphKind::spectrogram, GraphKind::waveform, GraphKind::metering, GraphKind::loudness })
                        hostedKinds += panel->findTile (kind) != nullptr ? 1 : 0;
                for (auto* child : c.getChildren())
                    visit (*child);
            };
            visit (*editor);
        });
    EXPECT_GE (hostedKinds, 8) << "the column hosts every kind";
    EXPECT_EQ (edits.list(), "");
    EXPECT_EQ (differences (*processor, before, valuesOf (*processor)), "");
}

// Guards against the restored input route telling the host of the waveform switch it finds
// already on, when the editor is built on a host thread and when it opens again.
TEST_F (EditorOpeningWritesNothing, OnTheInputRouteOnAHostThreadThenAgain)
{
    setNonDefaultValues (*processor, 0.53f);
    processor->getParameters().state.setProperty ("ui_editor_last_main_route", "input", nullptr);
    if (auto* on = processor->getParameters().getParameter ("waveformON"))
        on->setValueNotifyingHost (1.0f);
    pump (20);
    const auto before = valuesOf (*processor);
    HostEdits edits (*processor);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening == 0 ? "first opening" : "reopened");
        openOnHostThread (1000);
        EXPECT_EQ (edits.list(), "");
        EXPECT_EQ (differences (*processor, before, valuesOf (*processor)), "");
    }
}
