/*
 * Builds preset files from the current parameter values and the stored graph layouts. The
 * functions that save by name find a folder, resolve a target file in it, fill an XML root with
 * header attributes and values, and pass both to finish; the two rewrite functions start from a
 * given file instead. The target has to be known before the header is filled, since version and
 * uuid are worked out from it. The actual write happens in finish, so the factory check, the
 * removal of a stray copy and the success result are shared.
 */
#include "presets/PresetWriters.h"

#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "presets/LimiterSlotTwinMaps.h"
#include "presets/PresetFileRules.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroups.h"
#include "presets/PresetValues.h"
#include "presets/PresetXmlFile.h"
#include "processor/ParameterNameTables.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"

namespace PresetWriters
{
namespace
{
    using namespace PresetFileRules;

    PresetWriteResult failure (const juce::String& message)
    {
        PresetWriteResult result;
        result.errorMessage = message;
        return result;
    }

    bool ensureFolderExists (const juce::File& folder)
    {
        return SafeFileWrite::ensureDirectory (folder);
    }

    /** Writes the root to the target and drops the stray same-named copy only afterwards. */
    PresetWriteResult finish (const juce::XmlElement& root, const Target& target, int count)
    {
        // The rewrite functions take a path from their caller, so the check sits here, where each
        // writer passes.
        if (isInFactoryTree (target.file))
            return failure ("Factory presets are never written: " + target.file.getFullPathName());

        const auto written = PresetXmlFile::write (root, target.file);
        if (written.failed())
            return failure (written.getErrorMessage());

        // An equal path would delete the file just written, and an empty one means there is no
        // stray copy. A failed write has returned above, so the old copy survives it.
        if (target.obsolete != juce::File() && target.obsolete != target.file)
            target.obsolete.deleteFile();

        PresetWriteResult result;
        result.success = true;
        result.parameterCount = count;
        result.file = target.file;
        result.version = root.getIntAttribute ("version");
        return result;
    }

    /** The "Parameters" root of a full-state preset with one PARAM per existing id. */
    std::unique_ptr<juce::XmlElement> fullStateElement (juce::AudioProcessorValueTreeState& parameters, int& count)
    {
        auto root = std::make_unique<juce::XmlElement> (parameters.state.getType().toString());
        count = 0;
        for (const auto& id : ParameterNameTables::fullStateIds)
        {
            // An id unknown to the parameter tree is skipped and not counted, so count can be
            // smaller than the id table.
            if (auto* parameter = parameters.getParameter (juce::String (id)))
            {
                auto* param = root->createNewChildElement ("PARAM");
                param->setAttribute ("id", juce::String (id));
                param->setAttribute ("value", PresetValues::fullStateValueOf (*parameter));
                ++count;
            }
        }
        return root;
    }

    /** Header attributes first, so that the PARAM children follow them in the file. */
    juce::XmlElement fullStateRoot (juce::AudioProcessorValueTreeState& parameters, const juce::String& name, const juce::String& description,
        int version, const juce::String& uuid, int& count)
    {
        // The tag follows the state tree's type. It has to be one of the tags PresetXmlFile
        // accepts, or the next save over this file would be refused as foreign.
        juce::XmlElement root (parameters.state.getType().toString());
        root.setAttribute ("name", name);
        root.setAttribute ("description", description.isEmpty() ? juce::String ("User full state preset") : description);
        root.setAttribute ("category", "FULL_STATE");
        root.setAttribute ("parameterGroupId", "FULL_STATE");
        root.setAttribute ("isFactory", "0");
        root.setAttribute ("version", version);
        root.setAttribute ("client_updated_at", presetTimestampNow());
        root.setAttribute ("preset_uuid", uuid);

        auto children = fullStateElement (parameters, count);
        while (auto* child = children->getFirstChildElement())
        {
            // Passing false detaches the child without deleting it, and root takes ownership on
            // the next line. Taking the first child each time and appending it keeps the id order,
            // and the loop ends when the holder is empty.
            children->removeChildElement (child, false);
            root.addChildElement (child);
        }
        return root;
    }

    /** One attribute per existing id of the list; the count written. */
    int addGroupValues (juce::XmlElement& root, const juce::StringArray& ids, bool slotTwoGroup, juce::AudioProcessorValueTreeState& parameters)
    {
        int count = 0;
        for (const auto& id : ids)
        {
            // Only the enable switch is overridden; a slot-two preset therefore stores "1" for it
            // even while the switch is off.
            const bool forceOn = slotTwoGroup && id == "enabledSimpleLimiter2Slot1";
            if (PresetValues::writeParameterAttribute (parameters.getParameter (id), id, &root, forceOn))
                ++count;
        }
        return count;
    }

    // Both cases are tried because writeParameterGroupPresetFile passes the caller's spelling, not
    // the canonical id.
    bool namesSlotTwo (const juce::String& groupId) { return groupId.contains ("l2") || groupId.contains ("L2"); }
} // namespace

bool isInFactoryTree (const juce::File& file)
{
    // Backslashes are turned first so that one pattern serves Windows paths too. The slashes
    // around the name require a whole folder: /a/FACTORY/b.xml matches, /a/FACTORY_2/b.xml does
    // not.
    const auto path = file.getFullPathName().replaceCharacter ('\\', '/');
    return path.contains ("/FACTORY/");
}

PresetWriteResult writeFullStatePresetFile (const juce::String& name, const juce::String& description, juce::AudioProcessorValueTreeState& parameters)
{
    const auto folder = PresetFolders::getInstance().resolvePresetGroup ("FULL_STATE", false);
    if (! ensureFolderExists (folder))
        return failure ("Could not create preset directory for FULL_STATE");

    const auto target = resolvePresetTargetFile (folder, name, true);
    int count = 0;
    // The version and uuid are worked out while the old file is still in place. fullStateRoot sets
    // count through its reference, so finish must come after it.
    const auto root = fullStateRoot (parameters, name, description, nextPresetVersion (target.file), resolvePresetUuid (target.file, target.uuid), count);
    return finish (root, target, count);
}

PresetWriteResult writeParameterGroupPresetFile (const juce::String& name, const juce::String& groupArgument, const juce::String& description, juce::AudioProcessorValueTreeState& parameters)
{
    const auto canonical = PresetGroups::normalizePresetGroupId (groupArgument);
    if (! PresetGroups::isFolderGroup (canonical) || canonical == "FULL_STATE")
        return failure ("Not a parameter group with a preset folder: " + groupArgument);

    const auto ids = PresetGroups::parameterIdsOf (canonical);
    const auto folder = PresetFolders::getInstance().resolvePresetGroup (canonical, false);
    if (! ensureFolderExists (folder))
        return failure ("Could not create target directory for: " + canonical);

    const auto target = resolvePresetTargetFile (folder, name, false);

    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("name", name);
    root.setAttribute ("description", description.isEmpty() ? "User " + canonical + " preset" : description);
    root.setAttribute ("category", canonical);
    root.setAttribute ("parameterGroupId", canonical);
    root.setAttribute ("isFactory", "0");
    root.setAttribute ("version", nextPresetVersion (target.file));
    root.setAttribute ("client_updated_at", presetTimestampNow());
    root.setAttribute ("preset_uuid", resolvePresetUuid (target.file, target.uuid));
    // For a canonical id ABC_L1 the argument "abc_l1" writes no lookupId, whereas "ABC_L1" does,
    // because the comparison is with the lower-case form.
    if (groupArgument != canonical.toLowerCase())
        root.setAttribute ("lookupId", groupArgument);

    const auto count = addGroupValues (root, ids, namesSlotTwo (groupArgument), parameters);
    // Leaving before finish means an existing preset of that name is not replaced by one with no
    // values.
    if (count == 0)
        return failure ("No valid parameters for group: " + groupArgument);
    return finish (root, target, count);
}

PresetWriteResult writeSyncedPreset (const juce::String& name, const juce::String& sourceGroupId, const juce::String& targetGroupId, juce::AudioProcessorValueTreeState& parameters)
{
    const auto source = PresetGroups::normalizePresetGroupId (sourceGroupId);
    const auto targetGroup = PresetGroups::normalizePresetGroupId (targetGroupId);
    // Two limiter-slot groups are not enough: the target has to be the very twin that
    // limiterSlotTwin gives for the source.
    if (! PresetGroups::isLimiterSlotGroup (source) || PresetGroups::limiterSlotTwin (source) != targetGroup)
        return failure ("Not a limiter-slot twin pair: " + source + " -> " + targetGroup);

    const auto sourceIds = PresetGroups::parameterIdsOf (source);
    const auto targetIds = PresetGroups::parameterIdsOf (targetGroup);
    if (targetIds.isEmpty())
        return failure ("No parameters found for target group: " + targetGroup);

    const auto& maps = buildLimiterSlotTwinMaps();
    const bool fromL1 = source.contains ("_L1");
    const bool toL2 = targetGroup.contains ("_L2");

    const auto folder = PresetFolders::getInstance().resolvePresetGroup (targetGroup, false);
    if (! ensureFolderExists (folder))
        return failure ("Could not create target directory for: " + targetGroup);

    // The user's own preset of that name in the other slot is theirs; only an earlier synced
    // copy may be replaced.
    const auto sameName = findPresetFileByName (folder, name);
    if (sameName != juce::File())
    {
        const auto existing = PresetXmlFile::read (sameName);
        // A file that cannot be read counts as the user's own, so it is kept. The attribute is
        // only tested for presence; its value does not matter.
        if (! existing.ok() || ! existing.root->hasAttribute ("syncedFrom"))
            return failure ("A preset named " + name + " of its own already exists in " + targetGroup + "; the synced copy was not written");
    }

    const auto target = resolvePresetTargetFile (folder, name, false);

    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("name", name);
    root.setAttribute ("description", "User " + targetGroup + " preset (synced)");
    root.setAttribute ("category", targetGroup);
    root.setAttribute ("parameterGroupId", targetGroup);
    root.setAttribute ("isFactory", 0);
    root.setAttribute ("version", nextPresetVersion (target.file));
    root.setAttribute ("client_updated_at", presetTimestampNow());
    root.setAttribute ("syncedFrom", source);
    root.setAttribute ("lookupId", targetGroup);
    root.setAttribute ("preset_uuid", resolvePresetUuid (target.file, target.uuid));

    int count = 0;
    for (const auto& id : targetIds)
    {
        // The switch is written as on whatever the source holds, and counted without asking
        // whether the parameter exists.
        if (id == "enabledSimpleLimiter2Slot1" && toL2)
        {
            root.setAttribute (id, "1");
            ++count;
            continue;
        }
        if (toL2 && (id == "thresholdLimiter2Slot1" || id == "thresholdSimpleLimiter2Slot1" || id == "standardThresholdL2S1" || id == "enhancedThresholdL2S1"))
        {
            auto* own = parameters.getParameter (id);
            // A threshold is not carried over from L1: the copy stores 0.0 instead. With another
            // source the slot's own current value is kept, or 0.0 when the parameter is missing.
            const double value = (fromL1 || own == nullptr) ? 0.0 : PresetValues::fullStateValueOf (*own);
            root.setAttribute (id, PresetValues::formatDouble (value));
            ++count;
            continue;
        }

        // The loop runs over target ids, so the map has to lead from target to source: a copy from
        // L1 looks up its L2 ids in l2ToL1.
        const auto& map = fromL1 ? maps.l2ToL1 : maps.l1ToL2;
        const auto twin = map.find (id.toStdString());
        // A twin counts only when it is also among the source group's ids; otherwise the pointer
        // stays null and the fallback below applies.
        auto* twinParameter = twin != map.end() && sourceIds.contains (juce::String (twin->second)) ? parameters.getParameter (juce::String (twin->second)) : nullptr;

        // The attribute carries the target id while value and text form come from the source twin.
        // Without a twin, the target parameter's own current value is stored, so the preset can
        // still cover that id.
        if (twinParameter != nullptr ? PresetValues::writeParameterAttribute (twinParameter, id, &root)
                                     : PresetValues::writeParameterAttribute (parameters.getParameter (id), id, &root))
            ++count;
    }

    if (count == 0)
        return failure ("No parameters saved for synced preset: " + targetGroup);
    return finish (root, target, count);
}

std::unique_ptr<juce::XmlElement> buildGraphLayoutPresetPayload (const juce::AudioProcessorValueTreeState& parameters, GraphLayout::PanelMode mode)
{
    GraphLayout fallback;
    fallback.mode = mode;

    auto text = readStoredGraphLayout (parameters, mode);
    if (text.isEmpty())
        text = graphLayoutToXml (fallback);

    // The stored text came with a host's project: it is checked before it is parsed.
    std::unique_ptr<juce::XmlElement> element;
    // The order matters: element is dereferenced only after parsing succeeded. A text with another
    // root tag falls back to the default layout just as a broken one does.
    if (UntrustedText::parseXml (text, element).failed() || ! element->getTagName().equalsIgnoreCase ("GraphLayout"))
        element = juce::parseXML (graphLayoutToXml (fallback));
    return element;
}

PresetWriteResult writeGraphLayoutPresetFile (const juce::String& name, const juce::String& description, GraphLayout::PanelMode mode, juce::AudioProcessorValueTreeState& parameters)
{
    // Every mode other than split is treated as full, in the folder, the category and the panel
    // attribute alike.
    const bool split = mode == GraphLayout::PanelMode::split;
    const juce::String key = split ? "GRAPHS_SPLIT" : "GRAPHS_FULL";

    ensureGraphPresetFolders();
    const auto folder = graphPresetUserFolder (split ? "SPLIT" : "FULL");
    if (! ensureFolderExists (folder))
        return failure ("Could not create GRAPHS preset directory");

    const auto target = resolvePresetTargetFile (folder, name, false);

    juce::XmlElement root ("GRAPHS_PRESET");
    root.setAttribute ("name", name);
    root.setAttribute ("description", description.isEmpty() ? juce::String ("User graph layout preset") : description);
    root.setAttribute ("category", key);
    root.setAttribute ("parameterGroupId", key);
    root.setAttribute ("panel", split ? "split" : "full");
    root.setAttribute ("isFactory", "0");
    root.setAttribute ("version", nextPresetVersion (target.file));
    root.setAttribute ("client_updated_at", presetTimestampNow());
    root.setAttribute ("preset_uuid", resolvePresetUuid (target.file, target.uuid));

    if (auto payload = buildGraphLayoutPresetPayload (parameters, mode))
        root.addChildElement (payload.release());

    // A layout adds no parameter attributes, so the reported count is 0 even on success.
    return finish (root, target, 0);
}

PresetWriteResult rewriteFullStatePreset (const juce::File& file, const juce::String& name, const juce::String& description, const juce::String& uuidCandidate, juce::AudioProcessorValueTreeState& parameters)
{
    Target target;
    // Only the file is set; with obsolete left empty, finish deletes nothing. The path is used as
    // given, so a new name changes the attribute but not the file name.
    target.file = file;
    int count = 0;
    const auto root = fullStateRoot (parameters, name, description, nextPresetVersion (file), resolvePresetUuid (file, uuidCandidate), count);
    return finish (root, target, count);
}

PresetWriteResult rewriteGroupPreset (const juce::File& file, const juce::String& name, const juce::String& description, const juce::String& category, const juce::String& uuidCandidate, juce::AudioProcessorValueTreeState& parameters)
{
    // Only the case is adjusted here; aliases are not resolved as they are in
    // writeParameterGroupPresetFile, so the category has to be a folder group id already.
    const auto upper = category.toUpperCase();
    if (! PresetGroups::isFolderGroup (upper) || upper == "FULL_STATE")
        return failure ("Not a parameter group with a preset folder: " + category);

    const auto ids = PresetGroups::parameterIdsOf (upper);
    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("name", name);
    root.setAttribute ("description", description.isEmpty() ? "User " + upper + " preset" : description);
    root.setAttribute ("category", upper);
    root.setAttribute ("parameterGroupId", upper);
    root.setAttribute ("isFactory", 0);
    root.setAttribute ("version", nextPresetVersion (file));
    root.setAttribute ("client_updated_at", presetTimestampNow());
    root.setAttribute ("preset_uuid", resolvePresetUuid (file, uuidCandidate));
    root.setAttribute ("lookupId", upper);

    const auto count = addGroupValues (root, ids, upper.contains ("L2"), parameters);
    if (count == 0)
        return failure ("No valid parameters for group: " + upper);

    Target target;
    target.file = file;
    return finish (root, target, count);
}
} // namespace PresetWriters
