/*
 * Loads preset files into a live processor and checks what reaches the parameters, the host, the
 * undo history and the current-preset properties. PresetLoading puts a file's values into the
 * parameters and reports counts; PresetLoadFlow::loadPreset is checked for the status text, the
 * current preset and the undo step as well; loadPresetAndShowIt is checked for the limiter
 * switches and types. Some files come from PresetWriters, others are hand-written XML in the
 * fixture's folders. Most checks compare a snapshot from before the load with one from after it,
 * and messages are pumped before the history is read.
 */
#include "presets/PresetTestSupport.h"

#include "presets/PresetLoadFlow.h"
#include "presets/PresetLoading.h"
#include "presets/PresetWriters.h"
#include "processor/ParameterNameTables.h"

using namespace PresetTest;

namespace
{
struct PresetLoad : Fixture
{
    // Creates the group's folder when needed and replaces a file of the same name, so a loop can
    // reuse one name for all its cases. It uses EXPECT because a fatal ASSERT is only allowed in a
    // function that returns void.
    juce::File write (const char* group, const juce::String& fileName, const juce::String& text)
    {
        const auto folder = userFolder (group);
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Takes the ids from the same table the program has for the group, so the tests follow the
    // table when a parameter is added to it.
    juce::StringArray groupIds (const char* group)
    {
        juce::StringArray ids;
        for (const auto& id : ParameterNameTables::getPresetGroup (group).parameterIds)
            ids.add (id);
        return ids;
    }
};
} // namespace

TEST_F (PresetLoad, AGroupLoadChangesOnlyItsIdsTellsTheHostAndIsOneUndoStep)
{
    TestHelpers::pumpMessages (100);
    setPlain ("attackSimpleLimiter1Slot1", 5.0f);
    // The preset is written before the edits below, so the file holds an attack of 5 while the
    // live value moves away from it.
    const auto file = PresetWriters::writeParameterGroupPresetFile ("Warm", "SIMPLE_L1", {}, parameters).file;
    ASSERT_TRUE (file.existsAsFile());

    // The user moves every SIMPLE_L1 value and the drive; the load must bring back exactly
    // the group.
    for (const auto& id : groupIds ("SIMPLE_L1"))
        if (auto* p = parameters.getParameter (id))
            TestHelpers::dragTo (*processor, id.toRawUTF8(), p->convertFrom0to1 (p->getValue() < 0.5f ? 0.8f : 0.2f));
    TestHelpers::dragTo (*processor, "drive", 4.0f);
    TestHelpers::pumpMessages (100);

    // Taken after the drags have been pumped, so the history entries of those edits are already in
    // the count and the load accounts for the rest.
    const auto before = snapshot (*processor);
    const auto entriesBefore = processor->getProductStateHistory().getNumEntries();
    HostListener host;
    processor->addListener (&host);
    int listenerCalls = 0;
    // Adds to an int outside itself. It is registered once for each id of the group, so the total
    // can be compared with the number of ids that changed.
    struct Counter : juce::AudioProcessorValueTreeState::Listener
    {
        int& calls;
        explicit Counter (int& c)
            : calls (c) {}
        void parameterChanged (const juce::String&, float) override { ++calls; }
    } counter (listenerCalls);
    for (const auto& id : groupIds ("SIMPLE_L1"))
        parameters.addParameterListener (id, &counter);

    const auto outcome = PresetLoadFlow::loadPreset (*processor, userPresetInfo (file, "SIMPLE_L1", "Warm"));
    ASSERT_TRUE (outcome.success) << outcome.load.errorMessage;

    const auto changed = changedIds (before, snapshot (*processor));
    for (const auto& id : changed)
        EXPECT_TRUE (groupIds ("SIMPLE_L1").contains (id)) << id << " changed outside the group";
    // The host and the tree's listeners must each hear exactly one call per changed id. A value
    // set twice, or set without telling anyone, breaks one of these two equalities.
    EXPECT_EQ (changed.size(), host.calls);
    EXPECT_EQ (changed.size(), listenerCalls);
    // Without a lower bound, a load that did nothing would pass the two checks above as 0 == 0.
    EXPECT_GE (changed.size(), 4);
    EXPECT_NEAR (plain ("attackSimpleLimiter1Slot1"), 5.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("drive"), 4.0f, 1.0e-4f);

    // An entry that arrives through the message loop is in the history only after this. Two new
    // entries would be as wrong as none, since one undo could not take the load back.
    TestHelpers::pumpMessages (100);
    auto& history = processor->getProductStateHistory();
    EXPECT_EQ (history.getNumEntries(), entriesBefore + 1);
    EXPECT_EQ (history.getEntry (history.getNumEntries() - 1).label, "Preset tracking");
    EXPECT_EQ (processor->getStatusText(), "Loaded SIMPLE_L1 - Warm");
    EXPECT_FALSE ((bool) property (*processor, "currentPresetDirty"));
    EXPECT_EQ (property (*processor, "currentPresetFilePath").toString(), file.getFullPathName());

    // One undo step takes the whole load back.
    ASSERT_TRUE (processor->undoProductState());
    EXPECT_TRUE (changedIds (before, snapshot (*processor)).isEmpty());

    // Loading the same preset again after an edit is a step of its own.
    ASSERT_TRUE (processor->redoProductState());
    TestHelpers::dragTo (*processor, "attackSimpleLimiter1Slot1", 9.0f);
    TestHelpers::pumpMessages (100);
    // Counted once the drag to 9 has been pumped, so the one entry added after this belongs to the
    // second load alone.
    const auto entries = history.getNumEntries();
    ASSERT_TRUE (PresetLoadFlow::loadPreset (*processor, userPresetInfo (file, "SIMPLE_L1", "Warm")).success);
    TestHelpers::pumpMessages (100);
    EXPECT_EQ (history.getNumEntries(), entries + 1);
    EXPECT_NEAR (plain ("attackSimpleLimiter1Slot1"), 5.0f, 1.0e-4f);

    // The counter and the host listener are locals of this test, while the processor belongs to
    // the fixture and outlives them, so both are unregistered before they go out of scope.
    for (const auto& id : groupIds ("SIMPLE_L1"))
        parameters.removeParameterListener (id, &counter);
    processor->removeListener (&host);
}

TEST_F (PresetLoad, GroupValuesAreClampedLockedAndFollowTheDriveRule)
{
    // The limit is read from the parameter, so the test still holds when the range is changed.
    // With an end of 100 the file would ask for 5000 and the load would have to stop at 100.
    const auto& range = parameters.getParameter ("safety_attack")->getNormalisableRange();
    const auto overRange = juce::String (range.end * 50.0f);
    // The file calls its group "safety" while the loader is given SAFETY_COLUMN; the load must
    // succeed all the same.
    const auto file = write ("SAFETY_COLUMN", "x.xml", "<PARAMETERS parameterGroupId=\"safety\" safety_attack=\"" + overRange + "\" safety_enabled=\"1.0\"/>");
    ASSERT_TRUE (PresetLoading::loadParameterGroupPresetFile (file, "SAFETY_COLUMN", parameters).success);
    EXPECT_FLOAT_EQ (plain ("safety_attack"), range.end);
    EXPECT_EQ (plain ("safety_enabled"), 1.0f);

    // One row of the drive rule. isFactory is written into the file, driveMode and lock are set as
    // live parameters, and expected is the drive after a file asking for 6 has been loaded over a
    // live value of 2.
    struct Case
    {
        const char* isFactory;
        int driveMode;
        bool lock;
        float expected;
    };
    // A factory file in mode 1 sets the drive to 0. The other modes, and a user file in mode 1,
    // take the 6 from the file. The lock keeps the 2.
    const Case cases[] = { { "1", 1, false, 0.0f }, { "1", 0, false, 6.0f }, { "1", 2, false, 6.0f }, { "0", 1, false, 6.0f }, { "0", 0, true, 2.0f } };
    for (const auto& c : cases)
    {
        // Set again for each row because the row before has moved it. As 2 differs from both 0 and
        // 6, the result tells which rule was applied.
        setPlain ("drive", 2.0f);
        setPlain ("factory_drive_mode", (float) c.driveMode);
        setPlain ("drive_lock", c.lock ? 1.0f : 0.0f);
        const auto meter = write ("METER_CONTAINER", "m.xml", juce::String ("<PARAMETERS isFactory=\"") + c.isFactory + "\" drive=\"6\" output=\"-1\"/>");
        const auto result = PresetLoading::loadParameterGroupPresetFile (meter, "METER_CONTAINER", parameters);
        EXPECT_TRUE (result.success);
        EXPECT_NEAR (plain ("drive"), c.expected, 1.0e-4f) << c.isFactory << " mode " << c.driveMode << " lock " << c.lock;
        // Only a locked drive counts as skipped. In mode 1 the drive is set to 0 rather than left
        // alone, so nothing is counted there.
        EXPECT_EQ (result.skippedCount, c.lock ? 1 : 0);
    }

    // A full-state file with drive locked and nothing else still counts as loaded.
    setPlain ("drive_lock", 1.0f);
    const auto onlyDrive = write ("FULL_STATE", "d.xml", "<Parameters><PARAM id=\"drive\" value=\"5\"/></Parameters>");
    const auto result = PresetLoading::loadFullStatePresetFile (onlyDrive, parameters);
    EXPECT_TRUE (result.success);
    EXPECT_EQ (result.skippedCount, 1);
    // The 2 is left over from the last row above, where the lock kept it.
    EXPECT_NEAR (plain ("drive"), 2.0f, 1.0e-4f);
}

TEST_F (PresetLoad, BadFilesChangeNothingAtAll)
{
    setPlain ("safety_attack", 3.0f);
    // Recognisable markers: a failed load that cleared or replaced the current preset would show
    // in the last two checks.
    parameters.state.setProperty ("currentPresetName", "Before", nullptr);
    parameters.state.setProperty ("currentPresetFilePath", "/before.xml", nullptr);
    const auto folder = userFolder ("SAFETY_COLUMN");
    folder.createDirectory();

    // The tags all match, so this is well-formed XML, and a reader that calls itself once per
    // level would go 50000 calls deep.
    const juce::String deep = juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000);
    // The two cut-off files hold a usable safety_attack of 5, which must not be applied from a
    // file that cannot be read to its end. The last row has names that belong to the group but no
    // usable number, which is a failure too; one good value among bad ones is enough for success,
    // as the next test shows.
    const std::pair<const char*, juce::String> cases[] = {
        { "empty", "" },
        { "garbage", "\x01\x02 not xml at all" },
        { "truncated", "<?xml version=\"1.0\"?>\r\n<PARAMETERS name=\"T\" safety_attack=\"5\"" },
        { "unclosed", "<PARAMETERS name=\"T\" safety_attack=\"5\"><x>" },
        { "foreign", "<theme name=\"Dark\" accent=\"#fff\"/>" },
        { "json", "{\"safety_attack\": 5}" },
        { "deep", deep },
        { "not numbers", "<PARAMETERS safety_attack=\"abc\" safety_release=\"nan\" safety_knee=\"inf\"/>" },
    };

    // One snapshot serves all the bad files and is compared once at the end, so a change made by
    // any of them is caught.
    const auto before = snapshot (*processor);
    for (const auto& [what, text] : cases)
    {
        const auto file = folder.getChildFile (juce::String (what) + ".xml");
        ASSERT_TRUE (file.replaceWithText (text));
        const auto outcome = PresetLoadFlow::loadPreset (*processor, userPresetInfo (file, "SAFETY_COLUMN", what));
        EXPECT_FALSE (outcome.success) << what;
        // The user-facing key is the same for every kind of damage; the detail is in errorMessage.
        EXPECT_EQ (outcome.messageKey, "presetpanel_load_error_failed") << what;
        EXPECT_TRUE (outcome.load.errorMessage.isNotEmpty()) << what;
    }

    // Huge: far larger than any preset, refused before it is read.
    const auto huge = folder.getChildFile ("huge.xml");
    {
        // The inner scope closes the stream, so the file is complete on disk before the loader
        // opens it.
        juce::FileOutputStream out (huge);
        out << "<PARAMETERS safety_attack=\"5\" pad=\"";
        // 80 blocks of 65536 characters make about 5 MB. The XML is well formed and has a usable
        // attack value, so its size is the reason left for refusing it.
        const juce::String block = juce::String::repeatedString ("x", 1 << 16);
        for (int i = 0; i < 80; ++i)
            out << block;
        out << "\"/>";
    }
    EXPECT_TRUE (PresetLoading::loadParameterGroupPresetFile (huge, "SAFETY_COLUMN", parameters).errorMessage.contains ("too large"));

    // A folder named like a preset, and a missing file.
    folder.getChildFile ("x.xml").createDirectory();
    EXPECT_FALSE (PresetLoadFlow::loadPreset (*processor, userPresetInfo (folder.getChildFile ("x.xml"), "SAFETY_COLUMN", "x")).success);
    // A missing file has a message key of its own, apart from the one for files that exist but
    // cannot be loaded.
    EXPECT_EQ (PresetLoadFlow::loadPreset (*processor, userPresetInfo (folder.getChildFile ("gone.xml"), "SAFETY_COLUMN", "gone")).messageKey, "presetpanel_load_error_file_not_found");

    EXPECT_TRUE (changedIds (before, snapshot (*processor)).isEmpty());
    EXPECT_EQ (property (*processor, "currentPresetName").toString(), "Before");
    EXPECT_EQ (property (*processor, "currentPresetFilePath").toString(), "/before.xml");
}

TEST_F (PresetLoad, NonNumericValuesAreSkippedNotReadAsZero)
{
    setPlain ("safety_attack", 3.0f);
    setPlain ("safety_release", 80.0f);
    const auto group = write ("SAFETY_COLUMN", "g.xml", "<PARAMETERS safety_attack=\"abc\" safety_release=\"120\" safety_knee=\"nan\"/>");
    const auto result = PresetLoading::loadParameterGroupPresetFile (group, "SAFETY_COLUMN", parameters);
    EXPECT_TRUE (result.success);
    // The attack and the knee are rejected, while the release is applied, and that one value makes
    // the load a success.
    EXPECT_EQ (result.rejectedCount, 2);
    EXPECT_NEAR (plain ("safety_attack"), 3.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("safety_release"), 120.0f, 1.0e-3f);

    // The third PARAM has no value attribute at all, which must not stop the release before it
    // from loading.
    const auto full = write ("FULL_STATE", "f.xml", "<Parameters><PARAM id=\"safety_attack\" value=\"abc\"/><PARAM id=\"safety_release\" value=\"90\"/><PARAM id=\"safety_knee\"/></Parameters>");
    const auto fullResult = PresetLoading::loadFullStatePresetFile (full, parameters);
    EXPECT_TRUE (fullResult.success);
    EXPECT_NEAR (plain ("safety_attack"), 3.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("safety_release"), 90.0f, 1.0e-3f);
}

TEST_F (PresetLoad, FullStateLoadsResetMissingSlotTwoThresholdsAndSettle)
{
    setPlain ("thresholdLimiter2Slot1", -4.0f);
    setPlain ("ch_link", 0.0f);
    // The file leaves out thresholdLimiter2Slot1, so the live -4 must go to 0 instead of staying.
    // The unknown id and the unknown element are passed over without failing the load, and the id
    // suffix in the name must not show up in currentPresetName.
    const auto file = write ("FULL_STATE", "Old.xml", "<Parameters name=\"Old [id=x]\"><PARAM id=\"ch_link\" value=\"1\"/><PARAM id=\"noSuchParameter\" value=\"3\"/><extra/></Parameters>");

    const auto outcome = PresetLoadFlow::loadPreset (*processor, userPresetInfo (file, "FULL_STATE", "Old"));
    ASSERT_TRUE (outcome.success) << outcome.load.errorMessage;
    EXPECT_EQ (plain ("thresholdLimiter2Slot1"), 0.0f);
    EXPECT_EQ (plain ("ch_link"), 1.0f);
    EXPECT_EQ (property (*processor, "currentPresetName").toString(), "Old");
    EXPECT_EQ (property (*processor, "currentPresetCategory").toString(), "FULL_STATE");
    EXPECT_NE (processor->getPeakDetectionForceReason(), 0);
}

TEST_F (PresetLoad, DoubleClickLoadsBringTheLimiterSlotsInLine)
{
    // switchId is the parameter that must be 1 after the load, and typeId the one that must equal
    // type. A null pointer leaves that check out.
    struct Case
    {
        const char* category;
        const char* switchId;
        const char* typeId;
        float type;
    };
    const Case cases[] = { { "STANDARD_L2", "pass2NavButton", "typeLimiter2Slot1", 2.0f }, { "ENHANCED_L1", nullptr, "typeLimiter1Slot1", 3.0f },
        { "SOFT_MVP2", "autoNavButton", "softSafetyAlgorithm", 1.0f }, { "SOFT_LEGACY", "autoNavButton", "softSafetyAlgorithm", 0.0f }, { "SAFETY_COLUMN", "safetyNavButton", nullptr, 0.0f } };

    for (const auto& c : cases)
    {
        // An earlier row may have switched these on, and its result would then pass for this
        // row's.
        for (const auto* id : { "pass2NavButton", "autoNavButton", "safetyNavButton" })
            setPlain (id, 0.0f);
        setPlain ("typeLimiter1Slot1", 0.0f);
        setPlain ("typeLimiter2Slot1", 0.0f);
        // Starts on the opposite value: a row expecting 0 begins at 1 and the others begin at 0,
        // so the check cannot pass unless the load changes the parameter.
        setPlain ("softSafetyAlgorithm", c.type == 0.0f ? 1.0f : 0.0f);

        // The preset is saved while the switches are off and the types are at their starting
        // values, so the live state at that moment is not the one expected after the load.
        const auto written = PresetWriters::writeParameterGroupPresetFile ("P", c.category, {}, parameters);
        ASSERT_TRUE (written.success) << c.category;
        ASSERT_TRUE (PresetLoadFlow::loadPresetAndShowIt (*processor, userPresetInfo (written.file, c.category, "P")).success) << c.category;

        if (c.switchId != nullptr)
            EXPECT_EQ (plain (c.switchId), 1.0f) << c.category;
        if (c.typeId != nullptr)
            EXPECT_EQ (plain (c.typeId), c.type) << c.category;
        // A slot 2 preset must leave the type of slot 1 as it was.
        if (juce::String (c.category) == "STANDARD_L2")
            EXPECT_EQ (plain ("typeLimiter1Slot1"), 0.0f);
    }

    // Colour presets apply nothing here and are not made current.
    const auto colour = temp.folder.getChildFile ("Korvane/shared/preset/Color/USER/COLOR/Dark.xml");
    colour.getParentDirectory().createDirectory();
    // The file exists and is well-formed XML, so the refusal below is not a read error.
    colour.replaceWithText ("<PARAMETERS name=\"Dark\"/>");
    parameters.state.setProperty ("currentPresetName", "Kept", nullptr);
    EXPECT_FALSE (PresetLoadFlow::loadPresetAndShowIt (*processor, userPresetInfo (colour, "COLOR", "Dark")).success);
    EXPECT_EQ (property (*processor, "currentPresetName").toString(), "Kept");
}

TEST_F (PresetLoad, FactoryResetClearsTheCurrentPreset)
{
    parameters.state.setProperty ("currentPresetName", "Warm", nullptr);
    parameters.state.setProperty ("currentPresetFilePath", "/x.xml", nullptr);
    setPlain ("safety_attack", 3.0f);
    PresetLoadFlow::performFactoryReset (*processor);
    EXPECT_EQ (property (*processor, "currentPresetName").toString(), "");
    // The path property has to be gone, not merely empty.
    EXPECT_FALSE (parameters.state.hasProperty ("currentPresetFilePath"));
    auto* attack = parameters.getParameter ("safety_attack");
    EXPECT_EQ (attack->getValue(), attack->getDefaultValue());
}
