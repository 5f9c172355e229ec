/*
 * Runs the real editor over a temporary data folder and checks the preset browser inside it,
 * reached through the top bar's page pointer. Two tests look at disk before and after opening the
 * editor, since opening it is what installs the factory presets. The other two destroy the editor
 * while refreshes, clicks or change messages are still queued, then pump the message loop to let
 * late work surface. Much of the browser's work is asynchronous, so results are read only after
 * pumping.
 */
#include "presets/PresetFileNames.h"
#include "presets/PresetFolders.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/presets/PresetPanel.h"

#include <atomic>
#include <thread>

using namespace EditorTest;

namespace
{
class PresetBrowserEditor : public EditorFixture
{
protected:
    PresetPanel& browser()
    {
        auto* p = full().getTopBar()->presetPage.getComponent();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    // Only builds the path and creates nothing, so a test can look at the folder before any editor
    // has run.
    juce::File factoryFullState() const
    {
        return temp.folder.getChildFile ("Korvane/shared/preset/Limiter/FACTORY/FULL_STATE");
    }
};
} // namespace

TEST_F (PresetBrowserEditor, LibraryDrawerShowsTheBrowserWithFactoryPresetsOnAFreshRoot)
{
    // An empty start is what lets the later count above zero prove that opening the editor
    // installed the presets.
    ASSERT_EQ (factoryFullState().findChildFiles (juce::File::findFiles, false, "*.xml").size(), 0);
    open();
    editor->setSize (1400, 900);
    auto& e = full();
    e.showPresetLibrary();
    pump (50);
    auto* library = e.getLibraryPanel();
    ASSERT_TRUE (library->isOpen());
    // If the drawer is still on its timer, a clock far in the future and one manual callback
    // finish it without waiting. Half the maximum leaves room for arithmetic on the value without
    // overflow.
    if (library->isTimerRunning())
    {
        library->clock = []
        { return std::numeric_limits<juce::int64>::max() / 2; };
        library->timerCallback();
    }
    ASSERT_TRUE (pumpUntil ([this]
        { return browser().isShown() && browser().getRefreshCount() > 0; }));
    auto& p = browser();
    EXPECT_TRUE (p.isVisible());
    EXPECT_TRUE (library->isVisible());

    // The factory presets went in when the editor started: the browser and the top bar list them.
    EXPECT_GT (factoryFullState().findChildFiles (juce::File::findFiles, false, "*.xml").size(), 0);
    bool factoryListed = false;
    for (const auto& r : p.getPresetRows())
        factoryListed = factoryListed || (r.kind == PresetPanel::TableRow::preset && r.info.isFactory);
    EXPECT_TRUE (factoryListed) << "FULL_STATE lists more than Restore Factory Defaults";
    EXPECT_FALSE (e.getTopBar()->listPresetsInCategory ("FULL_STATE").empty());

    // Geometry in the drawer: the caption stays centred on the browser, whatever its width.
    EXPECT_EQ (p.getCaptionLabel().getX(), (p.getWidth() - 24) / 2 - 88);
    // For a browser 1000 wide, the caption starts at 976 / 2 - 88 = 400 and the settings button
    // ends at 980.
    EXPECT_EQ (p.getSettingsButton().getRight(), p.getWidth() - 20);
    savePng (WidgetTest::snapshot (*editor), "preset-browser-in-drawer");
}

TEST_F (PresetBrowserEditor, HandEditedFactoryFileIsKept)
{
    // A factory file the user edited by hand before this session started.
    const auto edited = factoryFullState().getChildFile (PresetFileNames::buildPresetFileName ("Default", "6f1c2a40-7d3e-4b8a-9c51-0e2f4d6a8b10"));
    // No editor has run yet, so the test has to create the factory folder itself.
    ASSERT_TRUE (edited.getParentDirectory().createDirectory());
    const juce::String mine ("<PRESET name=\"Default\" description=\"my own tweak\" preset_uuid=\"6f1c2a40-7d3e-4b8a-9c51-0e2f4d6a8b10\"/>\n");
    ASSERT_TRUE (edited.replaceWithText (mine));
    // The baseline is read back from disk because writing text can change its line endings, so it
    // need not equal the string above.
    const auto onDisk = edited.loadFileAsString();

    open();
    EXPECT_EQ (edited.loadFileAsString(), onDisk);
    EXPECT_TRUE (temp.folder.getChildFile ("Korvane/shared/preset/Limiter/FACTORY/SIMPLE_L1").findChildFiles (juce::File::findFiles, false, "*.xml").size() > 0)
        << "the missing ones were written beside it";
}

TEST_F (PresetBrowserEditor, ClosingTheEditorWithWorkPendingRunsNothingLater)
{
    open();
    auto& e = full();
    e.showPresetLibrary();
    pump (20);
    auto& p = browser();
    // Three kinds of work are left queued without pumping: a refresh, a button click and a
    // broadcaster message.
    p.scheduleRefresh();
    p.getSaveButton().triggerClick();
    processor->presetBroadcaster.sendChangeMessage();
    // The safe pointer turns null when the panel is deleted, whereas the plain reference would
    // dangle after the reset.
    const juce::Component::SafePointer<PresetPanel> weak (&p);
    editor.reset();
    EXPECT_EQ (weak.getComponent(), nullptr);
    processor->presetBroadcaster.sendChangeMessage(); // nobody listens any more
    pump (120);
    EXPECT_EQ (weak.getComponent(), nullptr);
}

TEST_F (PresetBrowserEditor, EditorBuiltAndClosedOnAHostThreadUnderTheMessageLock)
{
    // Guards against the browser (factory install, locale and preset listeners, posted dialogs) misbehaving when a host thread builds and drops the editor.
    std::atomic<int> step { 0 };
    juce::Component::SafePointer<PresetPanel> weak;
    // The test thread runs the message loop and the host thread can take the message lock only
    // while that loop is pumped. The step counter hands control over: 1 means built, 2 means
    // checked, 3 means destroyed.
    std::thread host ([&]
        {
        {
            const juce::MessageManagerLock lock;
            editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
            full().showPresetLibrary();
            weak = full().getTopBar()->presetPage.getComponent();
            if (weak != nullptr)
            {
                weak->scheduleRefresh();
                weak->getSaveButton().triggerClick();
            }
            LocaleManager::getInstance().setLanguage ("de");
        }
        // Set after the lock's scope has ended, so the message thread is free to deliver what was
        // queued under it.
        step = 1;
        while (step.load() != 2)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        {
            const juce::MessageManagerLock lock;
            // This click is posted just before the editor goes, so it is still pending when its
            // button is deleted.
            if (weak != nullptr)
                weak->getDeleteButton().triggerClick();
            editor.reset();
        }
        step = 3; });

    ASSERT_TRUE (pumpUntil ([&step]
        { return step.load() == 1; },
        30000));
    pump (50);
    ASSERT_NE (weak.getComponent(), nullptr);
    EXPECT_GT (weak->getRefreshCount(), 0);
    EXPECT_GT (factoryFullState().findChildFiles (juce::File::findFiles, false, "*.xml").size(), 0);
    step = 2;
    ASSERT_TRUE (pumpUntil ([&step]
        { return step.load() == 3; },
        30000));
    // Joined only after step 3, because joining earlier would stop the pumping that the host
    // thread's lock depends on.
    host.join();
    pump (100);
    EXPECT_EQ (weak.getComponent(), nullptr);
    LocaleManager::getInstance().setLanguage ("en");
}
