/*
 * Puts the preset browser under bad conditions: damaged files, awkward names, files that vanish or
 * folders that can't be made, language switches under open dialogs, and destruction with work
 * still queued. Most tests list a preset through the panel, change the disk behind its back, and
 * then click on, so the panel acts on a stale row. The results are judged by the notice shown, by
 * the rows left in the table and by what is really on disk. Everything happens below the fixture's
 * temporary folder, which lets a test compare the files before and after.
 */
#include "presets/PresetFolders.h"
#include "ui/presets/CustomConfirmDialog.h"
#include "ui/presets/CustomNoticeDialog.h"
#include "ui/presets/CustomPresetDeleteDialog.h"
#include "ui/presets/CustomPresetResaveDialog.h"
#include "ui/presets/CustomPresetSaveDialog.h"
#include "ui/presets/PresetPanelTestSupport.h"

using namespace PresetPanelTest;

namespace
{
// Adds the opened browser and two views of the disk: every file below the temporary root, and one
// user group folder.
class PresetPanelHostile : public PanelFixture
{
protected:
    PresetPanel& open()
    {
        auto& p = make();
        p.showAnimated();
        settle();
        return p;
    }

    // Recursive and unfiltered, so a stray file of any type in any subfolder shows up in a
    // before-and-after comparison.
    juce::Array<juce::File> allFiles() const { return temp.folder.findChildFiles (juce::File::findFiles, true, "*"); }

    juce::File userFolder (const char* group) const { return limiterRoot().getChildFile ("USER").getChildFile (group); }
};
} // namespace

TEST_F (PresetPanelHostile, DamagedFilesInTheDataRootAreSkippedAndGoodOnesStillListed)
{
    // Guards against damaged preset files (empty, cut off, not XML, deeply nested, huge names) breaking the browser.
    writeGroup ("Good One", "SIMPLE_L1");
    // writeGroup has just put a preset in this folder, so it exists and the damaged files can be
    // dropped in beside the good one.
    const auto folder = userFolder ("SIMPLE_L1");
    folder.getChildFile ("empty.xml").create();
    // Ends in the middle of a tag, after the name attribute, so a reader that accepted partial
    // files would list it as Cut.
    folder.getChildFile ("cut.xml").replaceWithText ("<PARAMETERS name=\"Cut\" preset_uuid=\"1\"><PARAM id=");
    // The length is passed because the data begins with a null byte: 4 bytes, 7 letters and the
    // terminator make 12.
    folder.getChildFile ("binary.xml").replaceWithData ("\0\xff\xfe\x01garbage", 12);
    juce::String deep;
    // 50000 unclosed tags, 150000 characters in all, which would exhaust the stack of a reader
    // that recursed without a limit.
    for (int i = 0; i < 50000; ++i)
        deep << "<a>";
    folder.getChildFile ("deep.xml").replaceWithText ("<PARAMETERS name=\"Deep\">" + deep);
    // Well-formed XML, so what is tested here is the handling of a 20000 character name and not
    // the parser.
    folder.getChildFile ("hugename.xml").replaceWithText ("<PARAMETERS name=\"" + juce::String::repeatedString ("W", 20000) + "\"/>");
    folder.getChildFile (juce::String::fromUTF8 ("\xe2\x80\xae\xf0\x9f\x8e\x9b odd.xml"))
        .replaceWithText (juce::String::fromUTF8 ("<PARAMETERS name=\"\xe2\x80\xae\xf0\x9f\x8e\x9b odd\x01\"/>"));
    // A folder whose name matches *.xml, to catch a scan that takes every match for a file.
    folder.getChildFile ("notadir.xml").createDirectory();

    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    EXPECT_GE (rowNamed (p.getPresetRows(), "Good One"), 0);
    for (const auto& r : p.getPresetRows())
        EXPECT_NE (r.info.name, "Cut");

    // Every listed row paints and loads without harm.
    juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
    juce::Graphics g (image);
    p.paintEntireComponent (g, true);
    // The size and the row are read again on each pass, because loading and settling may rebuild
    // the list.
    for (int i = 0; i < (int) p.getPresetRows().size(); ++i)
        if (p.getPresetRows()[(size_t) i].kind == PresetPanel::TableRow::preset)
        {
            clickRow (p.getPresetRows(), i);
            // Keep-open is set before LOAD, since a successful load would otherwise close the
            // browser and end the walk after one row.
            p.getOpenButton().setToggleState (true, juce::sendNotificationSync);
            p.getLoadButton().triggerClick();
            settle();
            // Either outcome is accepted: a row may load or may raise a notice. A notice is
            // dismissed so that the next row starts without one.
            if (auto* notice = p.getNoticeDialog())
                notice->getOkButton().triggerClick();
            settle();
        }
}

TEST_F (PresetPanelHostile, HostileSaveNamesStayInsideTheUserFolder)
{
    // Guards against a typed name writing outside the user preset folder or passing as a blank name.
    auto& p = open();
    const juce::File userRoot = limiterRoot().getChildFile ("USER");
    // Taken after the browser has opened, so files it creates on start-up don't count as written
    // by a save.
    const auto before = allFiles();

    const juce::String names[] = { "../../escape", "a/b\\c", "..", juce::String::fromUTF8 ("ctl\x01\x1b[31m"), "/etc/passwd", "CON", "     " };
    // One pass handles all outcomes: a save, a refusal with a notice, an overwrite question, or a
    // dialog that stays open. Each one is closed so the next name starts with empty slots.
    for (const auto& name : names)
    {
        p.getSaveButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([&p]
            { return p.getSaveDialog() != nullptr; }));
        auto* dialog = p.getSaveDialog();
        dialog->getNameEditor().setText (name, false);
        dialog->getTypeDropdown().setText ("SIMPLE", juce::sendNotificationSync);
        settle();
        dialog->getSaveButton().triggerClick();
        settle();
        if (p.getSaveDialog() != nullptr)
        {
            // A blank name keeps the dialog open; cancel it.
            EXPECT_TRUE (name.trim().isEmpty()) << name;
            p.getSaveDialog()->getCancelButton().triggerClick();
            settle();
        }
        if (auto* confirm = p.getConfirmDialog())
            confirm->getConfirmButton().triggerClick();
        settle();
        if (auto* notice = p.getNoticeDialog())
            notice->getOkButton().triggerClick();
        settle();
    }

    // Only new files are judged: they must lie below the user preset folder or the log folder.
    for (const auto& f : allFiles())
        if (! before.contains (f))
            EXPECT_TRUE (f.isAChildOf (userRoot) || f.isAChildOf (temp.folder.getChildFile ("Korvane/shared/logs"))) << f.getFullPathName();
    // allFiles sees nothing above the temporary folder, so a climb out of it needs this separate
    // check.
    EXPECT_FALSE (temp.folder.getParentDirectory().getChildFile ("escape").exists());

    // Names with separators are refused; the others are saved and listed, control characters dropped.
    chooseSubcategory ("SIMPLE_L2");
    // CON and the two dots are legal as preset names; only a path separator leads to a refusal.
    EXPECT_GE (rowNamed (p.getPresetRows(), "CON"), 0);
    EXPECT_GE (rowNamed (p.getPresetRows(), ".."), 0);
    // Dropping the two control characters from the typed text leaves exactly this name.
    EXPECT_GE (rowNamed (p.getPresetRows(), "ctl[31m"), 0) << "saved under a name without control characters";
    for (const auto& r : p.getPresetRows())
        EXPECT_FALSE (r.info.name.containsAnyOf ("/\\")) << r.info.name;
}

TEST_F (PresetPanelHostile, DeletingAPresetThatVanishedOnDiskDropsItsRow)
{
    // Guards against a preset removed behind the browser's back staying listed after DELETE fails.
    const auto file = writeGroup ("Ghost", "SIMPLE_L1");
    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    const auto row = rowNamed (p.getPresetRows(), "Ghost");
    ASSERT_GE (row, 0);
    clickRow (p.getPresetRows(), row);
    // Deleted after the row was selected, so the panel still holds a selection whose file is gone.
    ASSERT_TRUE (file.deleteFile());

    p.getDeleteButton().triggerClick();
    settle();
    // The panel may notice the loss before or after asking, so the dialog is optional here, but
    // the notice is required.
    if (auto* dialog = p.getDeleteDialog())
    {
        dialog->getDeleteButton().triggerClick();
        settle();
    }
    ASSERT_NE (p.getNoticeDialog(), nullptr) << "the failure is told";
    EXPECT_EQ (rowNamed (p.getPresetRows(), "Ghost"), -1) << "the vanished preset is no longer listed";
    // The selection must go with the row, or the next button click would act on whichever preset
    // moved up into its place.
    EXPECT_EQ (p.getSelectedPresetRow(), -1);
}

TEST_F (PresetPanelHostile, VanishedWhileTheDeleteDialogWasOpen)
{
    // Guards against confirming DELETE of a preset that went away while the dialog was open.
    const auto file = writeGroup ("Ghost", "SIMPLE_L1");
    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Ghost"));
    p.getDeleteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getDeleteDialog() != nullptr; }));
    // Here the dialog is known to be open already, so the loss can only be noticed when the delete
    // is confirmed.
    ASSERT_TRUE (file.deleteFile());
    p.getDeleteDialog()->getDeleteButton().triggerClick();
    settle();
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (rowNamed (p.getPresetRows(), "Ghost"), -1);
}

TEST_F (PresetPanelHostile, LanguageSwitchesAndRefreshesWhileDialogsAreOpen)
{
    // Guards against a language switch or rescan under an open dialog losing or crashing it.
    writeGroup ("Warm", "SIMPLE_L1");
    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Warm"));
    p.getDeleteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getDeleteDialog() != nullptr; }));
    // Each pass changes the language and rescans, so the dialog has to outlast both the new texts
    // and the rebuilt rows.
    for (int language = 0; language < 7; ++language)
    {
        setLanguage (language);
        p.scheduleRefresh();
        settle();
    }
    setLanguage (0);
    ASSERT_NE (p.getDeleteDialog(), nullptr);
    // It must still sit in the dialog layer and not merely exist, and its cancel button must still
    // clear the slot.
    EXPECT_EQ (p.getDeleteDialog()->getParentComponent(), &p.getDialogLayer());
    p.getDeleteDialog()->getCancelButton().triggerClick();
    settle();
    EXPECT_EQ (p.getDeleteDialog(), nullptr);
    EXPECT_GE (rowNamed (p.getPresetRows(), "Warm"), 0);
}

TEST_F (PresetPanelHostile, RapidOpenCloseWithDialogsAndRefreshesPendingRunsNothingLater)
{
    // Guards against posted dialogs, refreshes and focus timers reaching a destroyed browser.
    const auto warm = writeGroup ("Warm", "SIMPLE_L1");
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        auto& p = open();
        chooseSubcategory ("SIMPLE_L1");
        clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Warm"));
        p.getSaveButton().triggerClick();
        p.getDeleteButton().triggerClick();
        p.getResaveButton().triggerClick();
        p.scheduleRefresh();
        p.setSearchText ("w");
        clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Warm"), true);
        // Change messages are delivered later, so this leaves a notification from the processor in
        // flight as the panel goes away.
        processor->presetBroadcaster.sendChangeMessage();
        // Even cycles let some work begin, while odd ones destroy the panel with everything
        // queued. Combined with the cycle % 3 pump after destruction this gives six timings, each
        // met five times in 30 cycles.
        if (cycle % 2 == 0)
            pump (1);
        // The panel is destroyed right after hiding starts, so the closing animation has no time
        // to finish.
        p.hideAnimated();
        panel.reset();
        pump (cycle % 3);
    }
    pump (100);
    // DELETE was clicked in every cycle but never confirmed, so the file must outlive all of them.
    EXPECT_TRUE (warm.existsAsFile()) << "no posted delete ran on a closed browser";
}

TEST_F (PresetPanelHostile, SaveDialogKeepsWorkingAcrossLanguageSwitches)
{
    // Guards against a language switch under the open save dialog breaking its type choice or the save.
    auto& p = open();
    p.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getSaveDialog() != nullptr; }));
    auto* dialog = p.getSaveDialog();
    dialog->getNameEditor().setText ("Polyglot", false);
    // The type is chosen once, before the switches, and never set again, so the save below depends
    // on the dialog keeping it.
    dialog->getTypeDropdown().setText ("SIMPLE", juce::sendNotificationSync);
    for (int language : { 2, 4, 1, 6 })
    {
        setLanguage (language);
        // The same object must stay in the slot; a dialog rebuilt for the new language would lose
        // the typed name and leave this pointer dangling.
        ASSERT_EQ (p.getSaveDialog(), dialog);
        EXPECT_FALSE (dialog->getSaveButton().getButtonText().trim().isEmpty()) << language;
        EXPECT_FALSE (dialog->getTitleText().startsWith ("[")) << language;
    }
    ASSERT_TRUE (dialog->getSaveButton().isEnabled()) << "the chosen type survives the switches";
    dialog->getSaveButton().triggerClick();
    settle();
    EXPECT_EQ (userFolder ("SIMPLE_L2").findChildFiles (juce::File::findFiles, false, "Polyglot [id=*.xml").size(), 1);
    setLanguage (0);
}

TEST_F (PresetPanelHostile, SaveIntoAFolderThatCannotBeMadeIsToldAsAFailure)
{
    // Guards against a save whose folder is blocked by a plain file being reported as saved.
    auto& p = open();
    const auto blocked = userFolder ("SIMPLE_L2");
    // A plain file takes the folder's path, so creating the directory must fail on any platform,
    // without relying on permissions.
    blocked.deleteRecursively();
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));

    p.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getSaveDialog() != nullptr; }));
    p.getSaveDialog()->getNameEditor().setText ("Blocked", false);
    p.getSaveDialog()->getTypeDropdown().setText ("SIMPLE", juce::sendNotificationSync);
    // With the limiter-one toggle off the preset itself goes to the blocked L2 group; the L1 group
    // would receive only the copy.
    if (p.getSaveDialog()->getLimiterColumnToggle().getToggleState())
        p.getSaveDialog()->getLimiterColumnToggle().triggerClick();
    settle();
    p.getSaveDialog()->getSaveButton().triggerClick();
    settle();
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    // Only the success title is ruled out, which leaves the wording of the failure free.
    EXPECT_NE (p.getNoticeDialog()->getTitleText(), "Preset Saved") << p.getNoticeDialog()->getMessageText();
    EXPECT_EQ (blocked.loadFileAsString(), "not a folder");
}

TEST_F (PresetPanelHostile, SaveWhoseOtherSlotCopyFailsSaysBoth)
{
    // Guards against a save whose copy for the other limiter slot failed being reported as a plain success.
    auto& p = open();
    // The reverse of the blocked-folder case above: the L2 target is writable and only the folder
    // for the L1 copy is blocked.
    const auto twinFolder = userFolder ("SIMPLE_L1");
    twinFolder.deleteRecursively();
    ASSERT_TRUE (twinFolder.replaceWithText ("not a folder"));

    p.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getSaveDialog() != nullptr; }));
    p.getSaveDialog()->getNameEditor().setText ("Half", false);
    p.getSaveDialog()->getTypeDropdown().setText ("SIMPLE", juce::sendNotificationSync);
    if (p.getSaveDialog()->getLimiterColumnToggle().getToggleState())
        p.getSaveDialog()->getLimiterColumnToggle().triggerClick();
    settle();
    p.getSaveDialog()->getSaveButton().triggerClick();
    settle();

    // The preset itself is written and listed; the blocked twin folder is left alone.
    EXPECT_EQ (userFolder ("SIMPLE_L2").findChildFiles (juce::File::findFiles, false, "Half [id=*.xml").size(), 1);
    EXPECT_EQ (twinFolder.loadFileAsString(), "not a folder");
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    const auto message = p.getNoticeDialog()->getMessageText();
    // The save counts as a success because the preset was written, and the same notice has to
    // carry the warning about the copy.
    EXPECT_TRUE (message.contains ("'Half' saved successfully")) << message;
    EXPECT_TRUE (message.contains ("The copy for the other limiter slot could not be written.")) << message;

    // A save whose twin copy succeeds carries no warning.
    p.getNoticeDialog()->getOkButton().triggerClick();
    settle();
    // Removing the plain file frees the path, and the save has to create the folder again by
    // itself.
    ASSERT_TRUE (twinFolder.deleteFile());
    p.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getSaveDialog() != nullptr; }));
    p.getSaveDialog()->getNameEditor().setText ("Whole", false);
    p.getSaveDialog()->getTypeDropdown().setText ("SIMPLE", juce::sendNotificationSync);
    if (p.getSaveDialog()->getLimiterColumnToggle().getToggleState())
        p.getSaveDialog()->getLimiterColumnToggle().triggerClick();
    settle();
    p.getSaveDialog()->getSaveButton().triggerClick();
    settle();
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_FALSE (p.getNoticeDialog()->getMessageText().contains ("could not be written")) << p.getNoticeDialog()->getMessageText();
    EXPECT_EQ (twinFolder.findChildFiles (juce::File::findFiles, false, "Whole [id=*.xml").size(), 1);
}

TEST_F (PresetPanelHostile, ResavingAPresetThatVanishedOnDiskRefusesAndDropsItsRow)
{
    // Guards against RESAVE writing a preset again after its file was removed behind the browser's back.
    const auto file = writeGroup ("Ghost", "SIMPLE_L1");
    // Kept so the folder can be searched afterwards: a rewritten preset might get another file
    // name, which checking the old path alone would miss.
    const auto folder = file.getParentDirectory();
    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Ghost"));
    ASSERT_TRUE (file.deleteFile());

    p.getResaveButton().triggerClick();
    settle();
    // As with DELETE, the refusal may come with or without the question first; the notice and the
    // untouched disk are what count.
    if (auto* dialog = p.getResaveDialog())
    {
        dialog->getResaveButton().triggerClick();
        settle();
    }
    ASSERT_NE (p.getNoticeDialog(), nullptr) << "the refusal is told";
    EXPECT_EQ (p.getNoticeDialog()->getMessageText(), "Preset file not found: Ghost");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "Ghost*").size(), 0) << "nothing written again";
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (rowNamed (p.getPresetRows(), "Ghost"), -1) << "the vanished preset is no longer listed";
}

TEST_F (PresetPanelHostile, VanishedWhileTheResaveDialogWasOpen)
{
    // Guards against confirming RESAVE of a preset that went away while the dialog was open.
    const auto file = writeGroup ("Ghost", "SIMPLE_L1");
    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Ghost"));
    p.getResaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getResaveDialog() != nullptr; }));
    // The file goes away between the question and the answer, so the check has to be made on
    // confirmation and not only when the dialog opens.
    ASSERT_TRUE (file.deleteFile());
    p.getResaveDialog()->getResaveButton().triggerClick();
    settle();
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (p.getNoticeDialog()->getMessageText(), "Preset file not found: Ghost");
    EXPECT_FALSE (file.exists()) << "nothing written again";
    // The wildcard also catches a copy written under a new file name beginning with Ghost.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Ghost*").size(), 0);
    EXPECT_EQ (rowNamed (p.getPresetRows(), "Ghost"), -1);
}
