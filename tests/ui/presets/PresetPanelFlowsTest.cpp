/*
 * Walks the preset browser through whole user flows by clicking its real buttons and dialogs, then
 * checks the results on disk, in the parameters and in the tables. Clicks, dialogs and refreshes
 * are handled through the message queue, so each step is followed by settling or by pumping until
 * a dialog exists. The panel holds at most one dialog of each kind, and a test reads that slot to
 * learn what the user would see. Later steps rely on files and selections left by earlier ones, so
 * the order within a test matters.
 */
#include "presets/PresetDeletionLog.h"
#include "ui/presets/CustomConfirmDialog.h"
#include "ui/presets/CustomNoticeDialog.h"
#include "ui/presets/CustomPresetDeleteDialog.h"
#include "ui/presets/CustomPresetResaveDialog.h"
#include "ui/presets/CustomPresetSaveDialog.h"
#include "ui/presets/PresetPanelTestSupport.h"

using namespace PresetPanelTest;

namespace
{
// Adds helpers for opening the browser, reading a preset's version and running the save dialog
// from start to finish.
class PresetPanelFlows : public PanelFixture
{
protected:
    PresetPanel& open()
    {
        auto& p = make();
        p.showAnimated();
        settle();
        return p;
    }

    // Returns -1 both for a file that can't be parsed and for one without a version, so no failure
    // can pass for a real version, which starts at 1 here.
    int versionOf (const juce::File& file)
    {
        auto xml = juce::parseXML (file);
        return xml == nullptr ? -1 : xml->getIntAttribute ("version", -1);
    }

    // Also proves that an overwrite or resave left no second file in the group. With no match the
    // expectation fails and an empty File is returned, so callers carry on and fail on their own
    // checks.
    juce::File onlyFileIn (const char* group)
    {
        const auto files = limiterRoot().getChildFile ("USER").getChildFile (group).findChildFiles (juce::File::findFiles, false, "*.xml");
        EXPECT_EQ (files.size(), 1) << group;
        return files.isEmpty() ? juce::File() : files.getFirst();
    }

    // Leaves whatever follows the save, a confirm question or a notice, open for the caller to
    // check. An ASSERT in here ends only this helper, not the calling test.
    void saveThroughDialog (PresetPanel& p, const juce::String& name, const char* type, bool limiterOne)
    {
        p.getSaveButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([&p]
            { return p.getSaveDialog() != nullptr; }));
        auto* dialog = p.getSaveDialog();
        EXPECT_EQ (dialog->getParentComponent(), &p.getDialogLayer());
        EXPECT_EQ (dialog->getWidth(), 500);
        EXPECT_EQ (dialog->getHeight(), 400);
        EXPECT_EQ (dialog->getTitleText(), "Save Preset");
        EXPECT_EQ (dialog->getNameEditor().getText(), "My Preset");
        dialog->getNameEditor().setText (name, false);
        // The notification must be sent, and synchronously, so the dialog has taken in the type
        // before its save button is clicked.
        dialog->getTypeDropdown().setText (type, juce::sendNotificationSync);
        // A click flips the toggle, so it is sent only when the state differs from the wanted one.
        if (dialog->getLimiterColumnToggle().getToggleState() != limiterOne)
            dialog->getLimiterColumnToggle().triggerClick();
        settle();
        dialog->getSaveButton().triggerClick();
        settle();
    }
};
} // namespace

TEST_F (PresetPanelFlows, SaveOverwriteResaveAndDeleteByClicks)
{
    auto& p = open();
    saveThroughDialog (p, "Warm", "SIMPLE", false);
    EXPECT_EQ (p.getSaveDialog(), nullptr) << "the slot is cleared by the callback";
    const auto saved = onlyFileIn ("SIMPLE_L2");
    // One save with the limiter-one toggle off writes two files: the preset in the L2 group and a
    // synced copy in the L1 group.
    const auto twin = onlyFileIn ("SIMPLE_L1");
    EXPECT_EQ (versionOf (saved), 1);
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (p.getNoticeDialog()->getTitleText(), "Preset Saved");
    EXPECT_TRUE (p.getNoticeDialog()->getMessageText().startsWith ("Preset 'Warm' saved successfully\n(")) << p.getNoticeDialog()->getMessageText();
    p.getNoticeDialog()->getOkButton().triggerClick();
    settle();
    EXPECT_EQ (p.getNoticeDialog(), nullptr);
    chooseSubcategory ("SIMPLE_L2");
    // Row 0 is the factory defaults entry, so the only preset in the group lands on row 1.
    ASSERT_EQ (rowNamed (p.getPresetRows(), "Warm"), 1) << "listed after the refresh";
    EXPECT_GE (rowNamed (p.getPass1Rows(), "Warm"), 1) << "the synced copy is listed too";

    // Again: asked first; cancel writes nothing.
    saveThroughDialog (p, "Warm", "SIMPLE", false);
    ASSERT_NE (p.getConfirmDialog(), nullptr);
    EXPECT_EQ (p.getConfirmDialog()->getMessageText(), "A preset named 'Warm' already exists. Overwrite it?");
    p.getConfirmDialog()->getCancelButton().triggerClick();
    settle();
    EXPECT_EQ (p.getConfirmDialog(), nullptr);
    EXPECT_EQ (versionOf (saved), 1);

    saveThroughDialog (p, "Warm", "SIMPLE", false);
    ASSERT_NE (p.getConfirmDialog(), nullptr);
    p.getConfirmDialog()->getConfirmButton().triggerClick();
    settle();
    // An overwrite keeps the single file and raises its version from 1 to 2; the resave further
    // down raises it to 3.
    EXPECT_EQ (versionOf (onlyFileIn ("SIMPLE_L2")), 2);
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    p.getNoticeDialog()->getOkButton().triggerClick();
    settle();

    // RESAVE the chosen row.
    refresh();
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Warm"));
    // triggerClick posts the click instead of running it, so the dialog can't exist yet on the
    // next line.
    p.getResaveButton().triggerClick();
    EXPECT_EQ (p.getResaveDialog(), nullptr) << "opened after the current event";
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getResaveDialog() != nullptr; }));
    EXPECT_EQ (p.getResaveDialog()->getMessageText(), "Resave [SIMPLE_L2] + [Warm]?\nThis will overwrite the existing file.");
    p.getResaveDialog()->getResaveButton().triggerClick();
    settle();
    EXPECT_EQ (versionOf (onlyFileIn ("SIMPLE_L2")), 3);
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (p.getNoticeDialog()->getMessageText(), "'Warm' saved locally");
    p.getNoticeDialog()->getOkButton().triggerClick();
    settle();

    // DELETE: asked with the name, then gone from disk, log and tables.
    refresh();
    // The uuid has to be read while the file still exists; after the delete it is looked up in the
    // deletion log.
    const auto uuid = juce::parseXML (saved)->getStringAttribute ("preset_uuid");
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Warm"));
    p.getDeleteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getDeleteDialog() != nullptr; }));
    EXPECT_TRUE (p.getDeleteDialog()->getMessageText().contains ("\"Warm\""));
    p.getDeleteDialog()->getDeleteButton().triggerClick();
    settle();
    EXPECT_EQ (p.getDeleteDialog(), nullptr);
    EXPECT_FALSE (saved.existsAsFile());
    EXPECT_TRUE (PresetDeletionLog::getLogFile().loadFileAsString().contains (uuid));
    EXPECT_EQ (rowNamed (p.getPresetRows(), "Warm"), -1);
    EXPECT_EQ (p.getSelectedPresetRow(), -1);
    juce::ignoreUnused (twin);
}

TEST_F (PresetPanelFlows, FactoryPresetsAreRefusedWithTheirNotices)
{
    auto factory = limiterRoot().getChildFile ("FACTORY/SIMPLE_L1");
    ASSERT_TRUE (factory.createDirectory());
    // The helper writes into the user tree, so the file is moved to the factory tree before the
    // browser is made and scans it.
    const auto user = writeGroup ("Stock", "SIMPLE_L1");
    ASSERT_TRUE (user.moveFileTo (factory.getChildFile ("Stock.xml")));
    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    const auto row = rowNamed (p.getPresetRows(), "Stock");
    ASSERT_GE (row, 1);
    const auto before = factory.getChildFile ("Stock.xml").loadFileAsString();

    clickRow (p.getPresetRows(), row);
    // DELETE is refused straight away with a notice and never reaches its dialog, while RESAVE
    // below asks first and refuses on confirmation.
    p.getDeleteButton().triggerClick();
    settle();
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (p.getNoticeDialog()->getTitleText(), "Cannot Delete Factory Preset");
    EXPECT_TRUE (p.getNoticeDialog()->getMessageText().endsWith ("Preset: Stock"));
    EXPECT_EQ (p.getDeleteDialog(), nullptr);

    p.getResaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&p]
        { return p.getResaveDialog() != nullptr; }));
    p.getResaveDialog()->getResaveButton().triggerClick();
    settle();
    // The delete notice was never dismissed, so the new title shows that the resave notice took
    // its place.
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (p.getNoticeDialog()->getTitleText(), "Resave Not Allowed");
    EXPECT_EQ (factory.getChildFile ("Stock.xml").loadFileAsString(), before);
}

TEST_F (PresetPanelFlows, FailedLoadShowsItsAlertAndStaysOpen)
{
    // Guards against a failed load closing the drawer or switching limiter types as if it worked.
    const auto file = writeGroup ("Gone", "STANDARD_L2");
    auto& p = open();
    chooseSubcategory ("STANDARD_L2");
    const auto row = rowNamed (p.getPresetRows(), "Gone");
    ASSERT_GE (row, 1);
    int closes = 0;
    p.onCloseRequested = [&closes]
    { ++closes; };
    // A successful STANDARD_L2 load sets these two parameters, so their old values reveal a load
    // that switched types before failing.
    const auto typeBefore = parameters.getRawParameterValue ("typeLimiter2Slot1")->load();
    const auto pass2Before = parameters.getRawParameterValue ("pass2NavButton")->load();

    // The file is broken only after it was listed, so the row still looks valid and the failure
    // comes from the load itself.
    ASSERT_TRUE (file.replaceWithText ("<not a preset"));
    clickRow (p.getPresetRows(), row);
    p.getLoadButton().triggerClick();
    settle();
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (p.getNoticeDialog()->getTitleText(), "Preset Load Error");
    EXPECT_EQ (p.getNoticeDialog()->getMessageText(), "Failed to load preset: Gone");
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (p.isShown());

    // A double click takes the load-and-close path, which must stay open on failure just like the
    // LOAD button.
    clickRow (p.getPresetRows(), row, true);
    settle();
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (parameters.getRawParameterValue ("typeLimiter2Slot1")->load(), typeBefore);
    EXPECT_EQ (parameters.getRawParameterValue ("pass2NavButton")->load(), pass2Before);
    EXPECT_TRUE (parameters.state.getProperty ("currentPresetName").toString().isEmpty());

    // A missing file gets a different message from an unreadable one.
    ASSERT_TRUE (file.deleteFile());
    p.getLoadButton().triggerClick();
    settle();
    ASSERT_NE (p.getNoticeDialog(), nullptr);
    EXPECT_EQ (p.getNoticeDialog()->getMessageText(), "Preset file not found: Gone");
}

TEST_F (PresetPanelFlows, DoubleClickLoadsAndClosesUnlessOpenIsOn)
{
    writeGroup ("Glue", "STANDARD_L2");
    auto& p = open();
    chooseSubcategory ("STANDARD_L2");
    int closes = 0;
    p.onCloseRequested = [&closes]
    { ++closes; };

    // The first click turns keep-open on, so the double click loads without closing; the second
    // click below turns it off again.
    p.getOpenButton().triggerClick();
    settle();
    EXPECT_TRUE (p.isKeptOpen());
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Glue"), true);
    settle();
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (parameters.state.getProperty ("currentPresetName").toString(), "Glue");
    EXPECT_EQ (parameters.getRawParameterValue ("pass2NavButton")->load(), 1.0f);
    EXPECT_EQ (juce::roundToInt (parameters.getRawParameterValue ("typeLimiter2Slot1")->load()), 2);

    p.getOpenButton().triggerClick();
    settle();
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Glue"), true);
    settle();
    EXPECT_EQ (closes, 1);
    // The callback above only counts, so the panel must have hidden itself.
    EXPECT_FALSE (p.isShown());
}

TEST_F (PresetPanelFlows, FactoryResetAsksFirst)
{
    auto& p = open();
    auto* drive = parameters.getParameter ("drive");
    ASSERT_NE (drive, nullptr);
    // The value is normalised to 0..1. It must survive the cancel unchanged and return to the
    // default only after the confirmation.
    drive->setValueNotifyingHost (0.9f);
    clickRow (p.getPresetRows(), 0);
    p.getLoadButton().triggerClick();
    settle();
    ASSERT_NE (p.getConfirmDialog(), nullptr);
    EXPECT_EQ (p.getConfirmDialog()->getTitleText(), "Restore Factory Defaults");
    p.getConfirmDialog()->getCancelButton().triggerClick();
    settle();
    EXPECT_NEAR (drive->getValue(), 0.9f, 1.0e-4f);

    p.getLoadButton().triggerClick();
    settle();
    ASSERT_NE (p.getConfirmDialog(), nullptr);
    p.getConfirmDialog()->getConfirmButton().triggerClick();
    settle();
    EXPECT_NEAR (drive->getValue(), drive->getDefaultValue(), 1.0e-4f);
    EXPECT_FALSE (p.isShown());
}

TEST_F (PresetPanelFlows, ClosingWithEverythingPendingRunsNothingLater)
{
    writeGroup ("Warm", "SIMPLE_L1");
    auto& p = open();
    chooseSubcategory ("SIMPLE_L1");
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Warm"));
    p.getSaveButton().triggerClick();
    p.getResaveButton().triggerClick();
    p.getDeleteButton().triggerClick();
    p.scheduleRefresh();
    p.setSearchText ("w");
    clickRow (p.getPresetRows(), rowNamed (p.getPresetRows(), "Warm"), true); // starts the focus timer
    // Nothing has been pumped since the clicks, so they are still queued when the panel dies. Each
    // of them must find its target gone, and p must not be used from here on.
    panel.reset();
    settle();
    pump (100);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (PresetPanelFlows, ManyOpenCloseCyclesLeaveNothingBehind)
{
    for (int i = 0; i < 50; ++i)
    {
        auto& p = open();
        p.getSaveButton().triggerClick();
        // A short pump lets some of the posted work start, so the panel is destroyed around the
        // moment its save dialog opens.
        pump (1);
        panel.reset();
    }
    settle();
    EXPECT_EQ (parent.getNumChildComponents(), 0); // the leak detectors report anything else at exit
}
