/*
 * Saves presets from live parameters, reads the files back, and loads or re-saves them, to pin
 * both the exact form of the files and the rule that a failed save leaves the old one untouched. A
 * save from the panel runs in two steps: planSave settles the group and refuses or flags an
 * overwrite, then performSave writes the preset and, where asked, its twin for the other limiter
 * slot. resavePreset rewrites an existing file under the same uuid with a higher version. Tests
 * call PresetWriters directly when they need names or groups that planSave would refuse. Failure
 * tests compare the file's bytes, because a result flag alone would not reveal a half-written
 * file.
 */
#include "presets/PresetTestSupport.h"
#include "support/DeepText.h"

#include "presets/PresetFileRules.h"
#include "presets/PresetLoadFlow.h"
#include "presets/PresetLoading.h"
#include "presets/PresetResave.h"
#include "presets/PresetSaveFlow.h"
#include "presets/PresetScanner.h"
#include "presets/PresetUuid.h"
#include "presets/PresetWriters.h"
#include "presets/PresetXmlFile.h"
#include "processor/ParameterNameTables.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "support/FileSizeLimit.h"

using namespace PresetTest;

namespace
{
struct PresetRoundTrip : Fixture
{
    // Keeps the order in which the attributes stand in the file, so comparing the lists checks
    // order as well as names.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }
};
} // namespace

TEST_F (PresetRoundTrip, FullStatePresetIsWrittenInItsFormAndRestoresEveryParameter)
{
    // -6.3 has no exact binary form, which makes it a good test of whether enough digits are
    // written to get the same value back.
    setPlain ("thresholdLimiter2Slot1", -6.3f);
    setPlain ("typeLimiter1Slot1", 2.0f);
    setPlain ("safety_enabled", 1.0f);
    const auto saved = snapshot (*processor);

    const auto first = PresetWriters::writeFullStatePresetFile (juce::CharPointer_UTF8 ("W\xc3\xa4rme"), {}, parameters);
    ASSERT_TRUE (first.success) << first.errorMessage;
    EXPECT_EQ (first.file.getParentDirectory(), userFolder ("FULL_STATE"));

    const auto xml = PresetXmlFile::read (first.file);
    ASSERT_TRUE (xml.ok());
    const auto uuid = xml.root->getStringAttribute ("preset_uuid");
    EXPECT_TRUE (PresetUuid::isValid (uuid));
    // The uuid stands both in the file name and in the root element, and the two must agree.
    EXPECT_EQ (first.file.getFileName(), juce::String (juce::CharPointer_UTF8 ("W\xc3\xa4rme [id=")) + uuid + "].xml");
    EXPECT_EQ (xml.root->getTagName(), "Parameters");
    EXPECT_EQ (attributeNames (*xml.root), juce::StringArray ({ "name", "description", "category", "parameterGroupId", "isFactory", "version", "client_updated_at", "preset_uuid" }));
    EXPECT_EQ (xml.root->getStringAttribute ("description"), "User full state preset");
    EXPECT_EQ (xml.root->getIntAttribute ("version"), 1);

    // One PARAM per existing full-state id, in byte order, values in the double text form.
    juce::StringArray ids;
    for (auto* child : xml.root->getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    EXPECT_EQ (ids.size(), first.parameterCount);
    // Compares raw bytes, where upper-case letters come before '_' and '_' before lower-case ones.
    // A sort that ignores case or follows the locale would give another order.
    EXPECT_TRUE (std::is_sorted (ids.begin(), ids.end(), [] (const juce::String& a, const juce::String& b)
        { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; }));
    // The parameter holds a float, so the text is nearer to -6.300000190734863 than to -6.3. That
    // difference of about 2e-7 is well inside the tolerance.
    EXPECT_NEAR (xml.root->getChildByAttribute ("id", "thresholdLimiter2Slot1")->getDoubleAttribute ("value"), -6.3, 1.0e-5);
    EXPECT_EQ (xml.root->getChildByAttribute ("id", "safety_enabled")->getStringAttribute ("value"), "1.0");

    const auto text = first.file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With every "\r\n" pair taken out, a remaining '\n' would be a line end without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    // Everything moves; the load brings every parameter back.
    for (const auto& id : ParameterNameTables::fullStateIds)
        if (auto* p = parameters.getParameter (juce::String (id)))
            p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.9f : 0.1f);

    const auto load = PresetLoading::loadFullStatePresetFile (first.file, parameters);
    ASSERT_TRUE (load.success) << load.errorMessage;
    // Every value that was written must also be applied; one skipped or rejected on the way in
    // would make the counts differ.
    EXPECT_EQ (load.appliedCount, first.parameterCount);
    EXPECT_TRUE (changedIds (saved, snapshot (*processor)).isEmpty()) << changedIds (saved, snapshot (*processor)).joinIntoString (", ");

    // Saved again under the same name: same file, same uuid, version 2.
    const auto second = PresetWriters::writeFullStatePresetFile (juce::CharPointer_UTF8 ("W\xc3\xa4rme"), "mine", parameters);
    ASSERT_TRUE (second.success);
    // The second save has to take the uuid from the existing file. A new one would give a new file
    // name, and the folder would hold two presets called the same.
    EXPECT_EQ (second.file, first.file);
    const auto again = PresetXmlFile::read (second.file);
    EXPECT_EQ (again.root->getStringAttribute ("preset_uuid"), uuid);
    EXPECT_EQ (again.root->getIntAttribute ("version"), 2);
}

TEST_F (PresetRoundTrip, GroupSaveWritesItsTwinAndReSavesRaiseBothVersions)
{
    // The attack and release of slot 1 are to be carried over to the twin. The threshold and the
    // switch of slot 2 are set to values that must not end up in it.
    setPlain ("attackSimpleLimiter1Slot1", 7.0f);
    setPlain ("releaseSimpleLimiter1Slot1", 250.0f);
    setPlain ("thresholdSimpleLimiter2Slot1", -3.0f);
    setPlain ("enabledSimpleLimiter2Slot1", 0.0f);

    // "simple" names no slot; the last argument chooses it. True gives SIMPLE_L1 here, and false
    // saves into SIMPLE_L2 in the next test.
    const auto plan = PresetSaveFlow::planSave ("Warm", "simple", true);
    ASSERT_TRUE (plan.accepted);
    EXPECT_EQ (plan.groupId, "SIMPLE_L1");
    EXPECT_FALSE (plan.wouldOverwrite);
    const auto saved = PresetSaveFlow::performSave (plan, "Warm", {}, parameters);
    ASSERT_TRUE (saved.success) << saved.write.errorMessage;
    ASSERT_TRUE (saved.twinAttempted);
    ASSERT_TRUE (saved.twin.success) << saved.twin.errorMessage;

    const auto group = PresetXmlFile::read (saved.write.file);
    EXPECT_EQ (group.root->getTagName(), "PARAMETERS");
    EXPECT_EQ (attributeNames (*group.root).joinIntoString (","),
        "name,description,category,parameterGroupId,isFactory,version,client_updated_at,preset_uuid,lookupId,"
        "typeLimiter1Slot1,attackSimpleLimiter1Slot1,releaseSimpleLimiter1Slot1,lookaheadSimpleLimiter1Slot1,kneeWidthSimpleLimiter1Slot1");
    EXPECT_EQ (group.root->getStringAttribute ("description"), "User SIMPLE_L1 preset");
    EXPECT_EQ (group.root->getStringAttribute ("lookupId"), "SIMPLE_L1");

    const auto twin = PresetXmlFile::read (saved.twin.file);
    EXPECT_EQ (saved.twin.file.getParentDirectory(), userFolder ("SIMPLE_L2"));
    // Cutting at the first parameter leaves only the header. It differs from the group's own:
    // syncedFrom is added, and preset_uuid comes after lookupId.
    EXPECT_EQ (attributeNames (*twin.root).joinIntoString (",").upToFirstOccurrenceOf (",typeLimiter2Slot1", false, false),
        "name,description,category,parameterGroupId,isFactory,version,client_updated_at,syncedFrom,lookupId,preset_uuid");
    EXPECT_EQ (twin.root->getStringAttribute ("description"), "User SIMPLE_L2 preset (synced)");
    EXPECT_EQ (twin.root->getStringAttribute ("syncedFrom"), "SIMPLE_L1");
    // Both sides are compared as text, so the twin must hold the same digits and not just a nearby
    // number.
    EXPECT_EQ (twin.root->getStringAttribute ("attackSimpleLimiter2Slot1"), group.root->getStringAttribute ("attackSimpleLimiter1Slot1"));
    EXPECT_EQ (twin.root->getStringAttribute ("releaseSimpleLimiter2Slot1"), group.root->getStringAttribute ("releaseSimpleLimiter1Slot1"));
    // The slot 1 file has no threshold and no switch to copy, so the twin gets fixed values: "0.0"
    // and "1", not the live -3 and 0. The switch is written as "1" here, without the ".0" that
    // formatted numbers have.
    EXPECT_EQ (twin.root->getStringAttribute ("thresholdSimpleLimiter2Slot1"), "0.0");
    EXPECT_EQ (twin.root->getStringAttribute ("enabledSimpleLimiter2Slot1"), "1");

    // Re-saving raises both versions and keeps both identities.
    const auto groupUuid = group.root->getStringAttribute ("preset_uuid");
    const auto twinUuid = twin.root->getStringAttribute ("preset_uuid");
    const auto resaved = resavePreset (userPresetInfo (saved.write.file, "SIMPLE_L1", "Warm"), parameters);
    ASSERT_TRUE (resaved.success);
    EXPECT_EQ (resaved.messageKey, "presetpanel_resaved_local_suffix");
    ASSERT_TRUE (resaved.twin.success) << resaved.twin.errorMessage;
    EXPECT_EQ (resaved.twin.file, saved.twin.file);
    // Each file is compared with its own earlier uuid, and each version goes from 1 to 2.
    for (const auto& [file, uuid] : { std::pair { saved.write.file, groupUuid }, std::pair { saved.twin.file, twinUuid } })
    {
        const auto now = PresetXmlFile::read (file);
        EXPECT_EQ (now.root->getIntAttribute ("version"), 2);
        EXPECT_EQ (now.root->getStringAttribute ("preset_uuid"), uuid);
    }

    // The same save again is an overwrite the panel asks about.
    EXPECT_TRUE (PresetSaveFlow::planSave ("Warm", "SIMPLE", true).wouldOverwrite);
}

TEST_F (PresetRoundTrip, TheTwinCopyNeverReplacesAUsersOwnPreset)
{
    // The user saved a "Warm" of their own for slot 2 first.
    ASSERT_TRUE (PresetSaveFlow::performSave (PresetSaveFlow::planSave ("Warm", "SIMPLE", false), "Warm", "mine", parameters).success);
    // The save with false as the last argument must have left exactly one preset in the slot 2
    // folder, and its bytes are the reference for the end of the test.
    const auto own = onlyPresetIn (userFolder ("SIMPLE_L2"));
    const auto ownBytes = bytesOf (own);

    const auto outcome = PresetSaveFlow::performSave (PresetSaveFlow::planSave ("Warm", "SIMPLE", true), "Warm", {}, parameters);
    // The slot 1 preset counts as saved even though its twin was refused. The refusal is reported
    // separately in outcome.twin, so a caller has to look at both.
    EXPECT_TRUE (outcome.success);
    EXPECT_TRUE (outcome.twinAttempted);
    EXPECT_FALSE (outcome.twin.success);
    EXPECT_TRUE (outcome.twin.errorMessage.contains ("not written"));
    EXPECT_EQ (bytesOf (own), ownBytes);
}

TEST_F (PresetRoundTrip, GroupIdsAreNormalisedAndGroupsWithoutAFolderAreRefused)
{
    const auto global = PresetWriters::writeParameterGroupPresetFile ("G", "global", {}, parameters);
    ASSERT_TRUE (global.success);
    const auto xml = PresetXmlFile::read (global.file);
    EXPECT_EQ (global.file.getParentDirectory(), userFolder ("GLOBAL_COLUMN"));
    EXPECT_EQ (xml.root->getStringAttribute ("category"), "GLOBAL_COLUMN");
    // The folder and the category use the normalised id, while lookupId keeps the group name as it
    // was asked for. Asking for "global_column" writes no lookupId.
    EXPECT_EQ (xml.root->getStringAttribute ("lookupId"), "global");
    EXPECT_FALSE (PresetXmlFile::read (PresetWriters::writeParameterGroupPresetFile ("H", "global_column", {}, parameters).file).root->hasAttribute ("lookupId"));

    for (const auto* type : { "CROSSFEED", "MACRO_PRESET", "EQ_FULL", "nonsense" })
    {
        const auto plan = PresetSaveFlow::planSave ("X", type, true);
        EXPECT_FALSE (plan.accepted) << type;
        EXPECT_EQ (plan.refusal.messageKey, "presetpanel_no_parameters_for_group");
        // The writer refuses the group as well, so a caller that goes past planSave still cannot
        // create a file for it.
        EXPECT_FALSE (PresetWriters::writeParameterGroupPresetFile ("X", type, {}, parameters).success) << type;
    }
    // Category lookups fall back to FULL_STATE for unknown codes. A refused save must not do the
    // same and leave a file in that folder.
    EXPECT_FALSE (userFolder ("FULL_STATE").exists() && ! userFolder ("FULL_STATE").findChildFiles (juce::File::findFiles, false, "*.xml").isEmpty());
}

TEST_F (PresetRoundTrip, NamesLandDirectlyInTheFolderWithValidFileNames)
{
    // Path steps, a slash, names that sanitise to nothing, a device name, one that is too long,
    // multi-byte characters and a tab. The writer accepts all of them and cleans only the file
    // name.
    const juce::String names[] = { "../x", "a/b", "..", "", "CON", juce::String::repeatedString ("n", 300), juce::CharPointer_UTF8 ("W\xc3\xa4rme \xe6\xb8\xa9"), "tab\there" };
    for (const auto& name : names)
    {
        const auto result = PresetWriters::writeParameterGroupPresetFile (name, "SAFETY_COLUMN", {}, parameters);
        ASSERT_TRUE (result.success) << name << ": " << result.errorMessage;
        // "../x" must become the stem "_x" in this folder and not a file one level up.
        EXPECT_EQ (result.file.getParentDirectory(), userFolder ("SAFETY_COLUMN")) << name;
        EXPECT_FALSE (result.file.getFileName().startsWithChar ('.')) << name;
        // " [id=", the 36 characters of the uuid and "].xml" add 46 bytes to the stem. To stay
        // below 255, the 300 letters must be cut to 208 or fewer.
        EXPECT_LT (result.file.getFileName().getNumBytesAsUTF8(), 255u);
        // The name attribute keeps what the user typed: "a/b" is still "a/b" there, although the
        // file is called "a_b".
        EXPECT_EQ (PresetXmlFile::read (result.file).root->getStringAttribute ("name"), name);
    }
    // ".." and the empty name both get the stem "Preset", and only the uuid in the file name keeps
    // them apart. Without it there would be seven files for eight names.
    EXPECT_EQ (userFolder ("SAFETY_COLUMN").findChildFiles (juce::File::findFiles, false, "*.xml").size(), (int) std::size (names));

    // The save flow refuses what a file name cannot hold.
    for (const auto* name : { "a/b", "x:y", "\"q\"", "" })
        EXPECT_FALSE (PresetSaveFlow::planSave (name, "SAFETY_COLUMN", true).accepted) << name;
}

TEST_F (PresetRoundTrip, AFailedSaveKeepsTheOldFileByteForByte)
{
    const auto written = PresetWriters::writeParameterGroupPresetFile ("Keep", "SAFETY_COLUMN", {}, parameters);
    ASSERT_TRUE (written.success);
    const auto original = bytesOf (written.file);
    // Makes the live state differ from the file, so a save that did go through would change its
    // bytes.
    setPlain ("safety_attack", 3.0f);

    // Marked read-only by the user.
    ASSERT_TRUE (written.file.setReadOnly (true));
    auto result = PresetWriters::writeParameterGroupPresetFile ("Keep", "SAFETY_COLUMN", {}, parameters);
    EXPECT_FALSE (result.success);
    EXPECT_TRUE (result.errorMessage.contains ("read-only"));
    EXPECT_EQ (bytesOf (written.file), original);
    // The next part replaces the file's content itself, so the file has to be writable again.
    ASSERT_TRUE (written.file.setReadOnly (false));

    // A re-save over a file that was damaged or replaced behind our back keeps it.
    for (const juce::String content : { "<PARAMETERS name=\"Keep\" ", "{\"theme\": 1}", "<html><body/></html>" })
    {
        ASSERT_TRUE (written.file.replaceWithText (content));
        // Taken after the content was replaced: the file must keep the damaged or foreign text,
        // not return to the original preset.
        const auto before = bytesOf (written.file);
        const auto outcome = resavePreset (userPresetInfo (written.file, "SAFETY_COLUMN", "Keep"), parameters);
        EXPECT_FALSE (outcome.success) << content;
        EXPECT_EQ (outcome.messageKey, "presetpanel_resave_write_failed");
        EXPECT_EQ (bytesOf (written.file), before) << content;
    }

    // No temporary is left behind, and none would be listed as a preset.
    EXPECT_EQ (userFolder ("SAFETY_COLUMN").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    // The count above leaves out hidden files but includes folders. This one includes hidden
    // files, so a temporary with a leading dot would be noticed as well.
    EXPECT_EQ (userFolder ("SAFETY_COLUMN").getNumberOfChildFiles (juce::File::findFiles), 1);
}

// Guards against a save cut short by a filling disk replacing the preset with half a file and
// reporting success.
TEST_F (PresetRoundTrip, ASaveOnAFillingDiskFailsAndKeepsTheOldFile)
{
    const auto written = PresetWriters::writeFullStatePresetFile ("Keep", {}, parameters);
    ASSERT_TRUE (written.success);
    // Full-state and group presets are saved by different writer functions, so both are put
    // through the failure.
    const auto group = PresetWriters::writeParameterGroupPresetFile ("Keep", "SAFETY_COLUMN", {}, parameters);
    ASSERT_TRUE (group.success);
    const auto fullBytes = bytesOf (written.file);
    const auto groupBytes = bytesOf (group.file);
    setPlain ("safety_attack", 3.0f);

    // Declared outside the block so the results can be checked once the limit has been lifted.
    PresetWriteResult full, part;
    {
        // At 300 bytes both files are meant to run out of room partway. The limit ends with this
        // block, before the old files are read and the last save is made.
        const ScopedFileSizeLimit limit (300);
        // If the limit could not be set, both saves would go through and the failures below would
        // point at the wrong cause.
        ASSERT_TRUE (limit.isApplied());
        full = PresetWriters::writeFullStatePresetFile ("Keep", {}, parameters);
        part = PresetWriters::writeParameterGroupPresetFile ("Keep", "SAFETY_COLUMN", {}, parameters);
    }
    EXPECT_FALSE (full.success);
    EXPECT_FALSE (part.success);
    EXPECT_EQ (bytesOf (written.file), fullBytes);
    EXPECT_EQ (bytesOf (group.file), groupBytes);

    // With room again the same save goes through.
    EXPECT_TRUE (PresetWriters::writeParameterGroupPresetFile ("Keep", "SAFETY_COLUMN", {}, parameters).success);
}

TEST_F (PresetRoundTrip, GraphLayoutPresetsStoreTheirLayoutAndLoadIntoTheirMode)
{
    GraphLayout stored;
    stored.mode = GraphLayout::PanelMode::split;
    stored.graphs.push_back ({ GraphKind::spectrum, GraphRegion::column, true, true, 1.5f, 240 });
    // The writer takes the layout from the text stored in the state for the given mode, so the
    // layout has to be put there before saving.
    storeGraphLayoutInState (parameters, GraphLayout::PanelMode::split, graphLayoutToXml (stored));

    const auto written = PresetWriters::writeGraphLayoutPresetFile ("Mixing view", {}, GraphLayout::PanelMode::split, parameters);
    ASSERT_TRUE (written.success) << written.errorMessage;
    EXPECT_EQ (written.file.getParentDirectory(), temp.folder.getChildFile ("Korvane/shared/preset/Graphs/USER/SPLIT"));
    const auto xml = PresetXmlFile::read (written.file);
    EXPECT_EQ (xml.root->getTagName(), "GRAPHS_PRESET");
    EXPECT_EQ (xml.root->getStringAttribute ("panel"), "split");
    EXPECT_EQ (xml.root->getStringAttribute ("description"), "User graph layout preset");
    EXPECT_EQ (xml.root->getNumChildElements(), 1);
    EXPECT_EQ (xml.root->getFirstChildElement()->getTagName(), "GraphLayout");

    // Empties the stored layout, so the one compared at the end can only have come from the file.
    storeGraphLayoutInState (parameters, GraphLayout::PanelMode::split, {});
    auto info = userPresetInfo (written.file, "GRAPHS_SPLIT", "Mixing view");
    const auto outcome = PresetLoadFlow::loadPreset (*processor, info);
    ASSERT_TRUE (outcome.success) << outcome.load.errorMessage;
    GraphLayout loaded;
    ASSERT_TRUE (graphLayoutFromXml (readStoredGraphLayout (parameters, GraphLayout::PanelMode::split), loaded));
    EXPECT_EQ (loaded, stored);
    EXPECT_EQ (property (*processor, "currentPresetCategory").toString(), "GRAPHS_SPLIT");
}

// Guards against a layout text from a loaded state (a host's project, so outside data) nesting
// deep enough to exhaust the stack when a graph preset is saved from it.
TEST_F (PresetRoundTrip, ADeeplyNestedStoredLayoutSavesTheDefaultLayout)
{
    storeGraphLayoutInState (parameters, GraphLayout::PanelMode::full, "<GraphLayout>" + DeepText::xml (DeepText::crashingDepth) + "</GraphLayout>");

    const auto written = PresetWriters::writeGraphLayoutPresetFile ("Deep", {}, GraphLayout::PanelMode::full, parameters);
    // Unusable stored text must not make the save fail; the preset is written with a layout
    // element all the same.
    ASSERT_TRUE (written.success) << written.errorMessage;
    const auto xml = PresetXmlFile::read (written.file);
    ASSERT_NE (xml.root, nullptr);
    const auto* layout = xml.root->getChildByName ("GraphLayout");
    ASSERT_NE (layout, nullptr);
    // None of the stored nesting may be carried into the file.
    EXPECT_EQ (layout->getChildByName ("a"), nullptr);
}

TEST_F (PresetRoundTrip, FactoryTreesAreNeverWrittenByUserOperations)
{
    const auto folder = limiterRoot().getChildFile ("FACTORY/FULL_STATE");
    ASSERT_TRUE (folder.createDirectory());
    // Planted by hand, and a valid full-state preset, so the refusals below are not due to damaged
    // content.
    const auto file = folder.getChildFile ("Loud.xml");
    ASSERT_TRUE (file.replaceWithText ("<Parameters name=\"Loud\" version=\"3\"><PARAM id=\"drive\" value=\"2.0\"/></Parameters>"));
    const auto before = bytesOf (file);

    auto info = userPresetInfo (file, "FULL_STATE", "Loud");
    // The lambda changes a copy, so info keeps its own flag for the next call, where the FACTORY
    // folder in the path has to be enough for a refusal.
    const auto byFlag = resavePreset ([&]
        { auto i = info; i.isFactory = true; return i; }(),
        parameters);
    EXPECT_EQ (byFlag.messageKey, "presetpanel_resave_factory_disallowed");
    const auto byPath = resavePreset (info, parameters);
    EXPECT_EQ (byPath.messageKey, "presetpanel_resave_factory_disallowed");
    // The writer refuses on its own too, so a caller that does not go through resavePreset cannot
    // overwrite a factory file.
    EXPECT_FALSE (PresetWriters::rewriteFullStatePreset (file, "Loud", {}, {}, parameters).success);
    EXPECT_EQ (bytesOf (file), before);
}
