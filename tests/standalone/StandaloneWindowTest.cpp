/*
 * Opens the real stand-alone window over a temporary data folder and checks where it is placed,
 * what it saves, how its mute state spreads and what its Options menu does. Much of this passes
 * through JUCE's message queue, so tests pump the loop before looking at an asynchronous result.
 * Closing and destruction are separate steps: closeButtonPressed saves the plugin state and asks
 * to quit, while destroying the window writes the state files. A reference taken from open() is
 * valid only until window.reset().
 */
#include "standalone/CustomStandaloneFilterWindow.h"
#include "standalone/StandaloneTestSupport.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <thread>

using namespace StandaloneTest;

namespace
{
class StandaloneWindowTest : public DataFolderFixture
{
protected:
    void SetUp() override { WidgetTest::useDefaultTheme(); }

    void TearDown() override
    {
        // The window goes first, while the temporary data root is still in force, and the pump
        // then lets messages left by its destruction run.
        window.reset();
        WidgetTest::pump (10);
    }

    // Quit requests are counted and the holder's warnings swallowed, so no test ends the program
    // or waits on a message box. A test that opens a second window resets the first beforehand,
    // because the assignment builds the new window before it destroys the old one.
    CustomStandaloneFilterWindow& open()
    {
        window = std::make_unique<CustomStandaloneFilterWindow> ("Korvane Limiter", juce::Colours::black);
        window->onQuitRequested = [this]
        { ++quitRequests; };
        window->getPluginHolder()->showWarning = [] (const juce::String&, const juce::String&) {};
        WidgetTest::pump (20);
        return *window;
    }

    static juce::Rectangle<int> mainUserArea()
    {
        // Needs a connected display, since getPrimaryDisplay gives null without one.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    std::unique_ptr<CustomStandaloneFilterWindow> window;
    int quitRequests = 0;
};

// Searches only top-level desktop components and gives the first match, or null.
juce::DialogWindow* findDialog (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); d != nullptr && d->getName() == title)
            return d;
    return nullptr;
}

// Keeps the values as they were told. onMessageThread turns false at the first call from another
// thread and stays so; listeners sharing one order vector show who was called first.
struct RecordingListener : MuteInputListener
{
    void muteInputStateChanged (bool muted) override
    {
        calls.push_back (muted);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        if (order != nullptr)
            order->push_back (this);
    }
    std::vector<bool> calls;
    bool onMessageThread = true;
    std::vector<RecordingListener*>* order = nullptr;
};
} // namespace

TEST_F (StandaloneWindowTest, FirstRunOpensCentredAndSavesEverythingOnClose)
{
    auto& w = open();
    EXPECT_EQ (CustomStandaloneFilterWindow::getInstance(), &w);
    EXPECT_EQ (StandaloneServices::getInstance(), &w);
    EXPECT_EQ (w.getName(), "Korvane Limiter");
    EXPECT_TRUE (w.isUsingNativeTitleBar());
    EXPECT_TRUE (w.isVisible());

    const auto area = mainUserArea();
    // Each half is rounded down by itself: an area 1920 wide and a window 961 wide give 960 - 480
    // = 480, where (1920 - 961) / 2 would give 479.
    EXPECT_EQ (w.getX(), area.getX() + area.getWidth() / 2 - w.getWidth() / 2);
    EXPECT_EQ (w.getY(), area.getY() + area.getHeight() / 2 - w.getHeight() / 2);

    // The full editor is the content, below the strip that keeps Options reachable.
    auto* editor = dynamic_cast<MasterEditor*> (w.getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getY(), CustomStandaloneFilterWindow::optionsStripHeight);
    EXPECT_EQ (w.getContentComponent()->getHeight(), editor->getHeight() + CustomStandaloneFilterWindow::optionsStripHeight);
    EXPECT_TRUE (w.optionsButton.isShowing());
    EXPECT_EQ (w.optionsButton.getBounds(), juce::Rectangle<int> (8, 3, 60, 22));
    EXPECT_EQ (w.optionsButton.getButtonText(), "Options");
    EXPECT_TRUE (w.getContentComponent()->getLocalBounds().contains (w.optionsButton.getBounds()));

    const auto position = w.getPosition();
    w.closeButtonPressed();
    EXPECT_EQ (quitRequests, 1);
    EXPECT_TRUE (pluginStateFile().existsAsFile());

    // Removing the file written on close lets the later check prove that destruction writes it
    // too.
    pluginStateFile().deleteFile();
    window.reset();
    EXPECT_EQ (CustomStandaloneFilterWindow::getInstance(), nullptr);
    EXPECT_EQ (StandaloneServices::getInstance(), nullptr);

    auto xml = readXml (windowStateFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "WindowState");
    EXPECT_EQ (xml->getIntAttribute ("windowX"), position.x);
    EXPECT_EQ (xml->getIntAttribute ("windowY"), position.y);
    EXPECT_TRUE (pluginStateFile().existsAsFile()); // written again as the window goes
    EXPECT_TRUE (deviceStateFile().existsAsFile());
}

TEST_F (StandaloneWindowTest, ThePositionIsRestoredPulledOnScreenOrCentred)
{
    const auto area = mainUserArea();
    struct Case
    {
        juce::String attributes;
        std::function<juce::Point<int> (juce::Rectangle<int> window)> expected;
    };
    const auto centred = [area] (juce::Rectangle<int> b)
    { return juce::Point<int> (area.getX() + area.getWidth() / 2 - b.getWidth() / 2, area.getY() + area.getHeight() / 2 - b.getHeight() / 2); };

    // -5000 is pulled to the area's left edge, and 90000 to the far edges less the window's size,
    // with jmax keeping the top-left corner on screen when the window is larger than the area. One
    // coordinate alone counts as no position, and so does -100 for both. Text is read as far as it
    // is a number: 12px gives 12 and abc gives 0. The plain-number points need a main display with
    // room for the window there.
    const Case cases[] = {
        { "windowX=\"40\" windowY=\"30\"", [] (auto)
            { return juce::Point<int> (40, 30); } },
        { "windowX=\"-5000\" windowY=\"60\"", [area] (auto)
            { return juce::Point<int> (area.getX(), 60); } },
        { "windowX=\"90000\" windowY=\"90000\"", [area] (juce::Rectangle<int> b)
            { return juce::Point<int> (juce::jmax (area.getX(), area.getRight() - b.getWidth()), juce::jmax (area.getY(), area.getBottom() - b.getHeight())); } },
        { "windowX=\"70\"", centred },
        { "windowX=\"-100\" windowY=\"-100\"", centred },
        { "windowX=\"12px\" windowY=\"abc\"", [] (auto)
            { return juce::Point<int> (12, 0); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        writeText (windowStateFile(), "<WindowState " + c.attributes + " lastStateFile=\"/somewhere/kept.state\"/>");
        auto& w = open();
        EXPECT_EQ (w.getPosition(), c.expected (w.getBounds()));
        // The window writes its file while being destroyed, so the reset comes before the read.
        window.reset();

        // The next exit keeps the chosen state file beside the new position.
        auto xml = readXml (windowStateFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("lastStateFile"), "/somewhere/kept.state");
        EXPECT_TRUE (xml->hasAttribute ("windowX") && xml->hasAttribute ("windowY"));
    }

    writeText (windowStateFile(), "this is not xml");
    auto& w = open();
    EXPECT_EQ (w.getPosition(), centred (w.getBounds()));
}

// placeWindow is static and gets the display areas as arguments, so these cases depend on no real
// screen. The size must come back unchanged even when it doesn't fit.
TEST_F (StandaloneWindowTest, PlacementPicksTheDisplayItOverlapsMostOrTheNearest)
{
    const juce::Array<juce::Rectangle<int>> areas { juce::Rectangle<int> (0, 0, 1920, 1040), juce::Rectangle<int> (1920, 0, 1280, 984) };
    const juce::Rectangle<int> main = areas[0];

    struct Case
    {
        std::optional<juce::Point<int>> saved;
        int w, h;
        juce::Point<int> expected;
    };
    // The second area ends at x 3200 and y 984, so a 960 by 780 window can start at 2240, 204 at
    // most, which is where 2500, 300 ends up. At 5000, 100 only x is out of range and y stays.
    // Unset gives the centre of main: 960 - 480 = 480 and 520 - 390 = 130. Unlike the -100 pair in
    // a saved file, -3000, -3000 given straight to placeWindow is clamped, not centred.
    const Case cases[] = {
        { juce::Point<int> (100, 100), 960, 780, { 100, 100 } },
        { juce::Point<int> (2000, 50), 960, 780, { 2000, 50 } }, // on the second display
        { juce::Point<int> (2500, 300), 960, 780, { 2240, 204 } }, // overlapping its right and bottom edges
        { juce::Point<int> (5000, 100), 960, 780, { 2240, 100 } }, // a display since removed: the nearest
        { juce::Point<int> (-3000, -3000), 960, 780, { 0, 0 } },
        { juce::Point<int> (1930, 10), 1500, 1200, { 1920, 0 } }, // larger than the area: its top-left
        { std::nullopt, 960, 780, { 480, 130 } },
    };

    for (auto& c : cases)
    {
        const auto r = CustomStandaloneFilterWindow::placeWindow (c.saved, c.w, c.h, areas, main);
        EXPECT_EQ (r.getPosition(), c.expected) << (c.saved ? c.saved->toString() : "unset");
        EXPECT_EQ (r.getWidth(), c.w);
        EXPECT_EQ (r.getHeight(), c.h);
    }
}

TEST_F (StandaloneWindowTest, MuteReachesTheAudioAndEveryListenerOnce)
{
    auto& w = open();
    auto& holder = *w.getPluginHolder();
    EXPECT_TRUE (w.isInputMuted());

    std::vector<RecordingListener*> order;
    RecordingListener a, b;
    a.order = b.order = &order;
    w.addMuteInputListener (&a);
    w.addMuteInputListener (&b);
    // The second add of a and the removal of null must have no effect: the checks below expect a
    // single call to a, ahead of b.
    w.addMuteInputListener (&a);
    w.removeMuteInputListener (nullptr);

    w.setInputMuted (true); // no change, no word
    EXPECT_TRUE (a.calls.empty());

    // The listeners are told before this returns, but the holder's atomic flag may follow only
    // once the message loop runs, hence the wait.
    w.setInputMuted (false);
    EXPECT_EQ (a.calls, std::vector<bool> { false });
    EXPECT_EQ (b.calls, std::vector<bool> { false });
    EXPECT_EQ (order, (std::vector<RecordingListener*> { &a, &b }));
    WidgetTest::pumpUntil ([&]
        { return ! holder.muteInput.load(); });
    EXPECT_FALSE (holder.muteInput.load());
    WidgetTest::pump (20);
    EXPECT_EQ (a.calls.size(), 1u); // the value's own notification adds nothing

    // The Options dialog's toggle is bound to the holder's value itself: the window follows it.
    CustomStandalonePluginHolder::SettingsComponent dialog (holder, holder.deviceManager, 2, 2);
    // triggerClick only posts the click, so nothing changes until the loop runs.
    dialog.getMuteToggle().triggerClick();
    WidgetTest::pumpUntil ([&]
        { return a.calls.size() == 2; });
    EXPECT_EQ (a.calls, (std::vector<bool> { false, true }));
    EXPECT_EQ (b.calls, (std::vector<bool> { false, true }));
    EXPECT_TRUE (w.isInputMuted());
    EXPECT_TRUE (holder.muteInput.load());

    // The top bar's indicator is one of the listeners.
    auto* editor = dynamic_cast<MasterEditor*> (w.getEditor());
    ASSERT_NE (editor, nullptr);
    auto* indicator = editor->getFullEditor()->getTopBar()->getMuteIndicator();
    ASSERT_NE (indicator, nullptr);
    EXPECT_TRUE (indicator->isVisible());
    w.setInputMuted (false);
    EXPECT_FALSE (indicator->isVisible());

    // From another thread: delivered on the message thread, only to those still listening.
    std::thread ([&]
        { w.notifyMuteInputListeners (true); })
        .join();
    // The thread has finished, but its message waits until this thread pumps. Removing b in
    // between must keep it at three calls while a gets its fourth. The value told is the argument,
    // true, although the window was last set to false.
    w.removeMuteInputListener (&b);
    WidgetTest::pumpUntil ([&]
        { return a.calls.size() == 4; });
    EXPECT_EQ (a.calls.back(), true);
    EXPECT_TRUE (a.onMessageThread);
    EXPECT_EQ (b.calls.size(), 3u);

    // The listener lives on the test's stack, and the window outlives it until TearDown.
    w.removeMuteInputListener (&a);
}

TEST_F (StandaloneWindowTest, ResetDeletesTheStateAndKeepsTheWindowAndDevice)
{
    auto& w = open();
    auto* oldProcessor = w.getAudioProcessor();
    setValue (*oldProcessor, "drive", 9.0f);
    w.getPluginHolder()->savePluginState();
    ASSERT_TRUE (pluginStateFile().existsAsFile());
    // The marker must survive the reset, which shows that the device file was left alone.
    writeText (deviceStateFile(), "<DEVICESETUP shouldMuteInput=\"1\" marker=\"untouched\"/>");
    const auto position = w.getPosition();

    const auto menu = w.createOptionsMenu();
    juce::StringArray texts;
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
        // Separators carry id 0, the same number a dismissed menu returns, so no command may use
        // it.
        ids.add (it.getItem().itemID);
    }
    EXPECT_EQ (texts.joinIntoString ("|"), "Audio/MIDI Settings...|-|Save current state...|Load a saved state...|-|Reset to default state");
    EXPECT_EQ (ids, (juce::Array<int> { 1, 0, 2, 3, 0, 4 }));

    w.handleMenuResult (0); // dismissed: nothing
    EXPECT_EQ (w.getAudioProcessor(), oldProcessor);

    w.handleMenuResult (4);
    EXPECT_FALSE (pluginStateFile().existsAsFile());
    // The processor and editor are fetched anew, because pointers from before the reset may no
    // longer hold.
    ASSERT_NE (w.getAudioProcessor(), nullptr);
    EXPECT_FLOAT_EQ (valueOf (*w.getAudioProcessor(), "drive"), 0.0f);
    ASSERT_NE (w.getEditor(), nullptr);
    EXPECT_EQ (&w.getEditor()->processor, w.getAudioProcessor());
    EXPECT_EQ (w.getPosition(), position);
    EXPECT_EQ (readXml (deviceStateFile())->getStringAttribute ("marker"), "untouched");
    EXPECT_EQ (w.getAudioProcessor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
}

// The Options menu's device dialog stayed open after the window had gone, its device selector
// still on the device manager that went with the window.
TEST_F (StandaloneWindowTest, TheDeviceDialogsCloseWithTheWindow)
{
    auto& w = open();
    w.handleMenuResult (1);
    w.handleMenuResult (1); // chosen again: the open one comes to the front
    w.showNativeAudioSettingsDialog (*w.getContentComponent(), w.getAudioProcessor()->getParameters());
    ASSERT_TRUE (WidgetTest::pumpUntil ([]
        { return findDialog ("Audio/MIDI Settings") != nullptr && findDialog ("Audio Settings") != nullptr; }));
    // Counts the windows, as findDialog stops at the first and would hide a duplicate. From here
    // the local open hides the fixture's open().
    int open = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        open += juce::Desktop::getInstance().getComponent (i)->getName() == "Audio/MIDI Settings" ? 1 : 0;
    EXPECT_EQ (open, 1);

    window.reset();
    WidgetTest::pump (20);
    for (auto* title : { "Audio/MIDI Settings", "Audio Settings" })
    {
        auto* left = findDialog (title);
        EXPECT_EQ (left, nullptr) << title;
        // Deleting null does nothing; a dialog left after a failed check is removed so that it
        // can't disturb later tests.
        delete left;
    }
}

TEST_F (StandaloneWindowTest, MuteChangedFromTheDialogAndTheTopBarInAnyOrderEndsAgreed)
{
    auto& w = open();
    auto& holder = *w.getPluginHolder();
    CustomStandalonePluginHolder::SettingsComponent dialog (holder, holder.deviceManager, 2, 2);
    auto* indicator = dynamic_cast<MasterEditor*> (w.getEditor())->getFullEditor()->getTopBar()->getMuteIndicator();
    ASSERT_NE (indicator, nullptr);
    RecordingListener listener;
    w.addMuteInputListener (&listener);

    // Bursts of clicks on the dialog's toggle (bound to the holder's value, told asynchronously)
    // and of the top bar's calls, with and without the message loop running between them.
    juce::Random random (3);
    // The fixed seed repeats the same sequence on every run. Each round makes 1 to 5 changes, as i
    // starts at 0 to 4 and counts down to 0, and pumps after about a third of them.
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE (round);
        for (int i = random.nextInt (5); i >= 0; --i)
        {
            if (random.nextBool())
                dialog.getMuteToggle().triggerClick();
            else
                w.setInputMuted (random.nextBool());
            if (random.nextInt (3) == 0)
                WidgetTest::pump();
        }
        WidgetTest::pump (5);

        // Once settled, the window, holder, indicator and toggle must agree with the last value
        // told to the listener; earlier values may differ. As an unchanged mute tells no one, the
        // seed decides whether the first round records a call at all.
        const bool muted = w.isInputMuted();
        ASSERT_EQ (holder.muteInput.load(), muted);
        ASSERT_EQ (indicator->isVisible(), muted);
        ASSERT_EQ (dialog.getMuteToggle().getToggleState(), muted);
        ASSERT_FALSE (listener.calls.empty());
        ASSERT_EQ (listener.calls.back(), muted);
    }
    w.removeMuteInputListener (&listener);
}
