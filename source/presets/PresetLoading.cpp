/*
 * Turns a preset file into parameter changes in two phases. Each loader reads the XML, walks the
 * ids its kind of preset knows and collects changes and counts in a Plan; apply then either
 * refuses the plan or sends its changes to the host. The current-preset properties are written
 * last and only after apply succeeds. Both loaders send the drive value through addDrive, because
 * a lock or the factory drive mode can replace what the file stores.
 */
#include "presets/PresetLoading.h"

#include "presets/PresetFileNames.h"
#include "presets/PresetGroups.h"
#include "presets/PresetValues.h"
#include "presets/PresetXmlFile.h"
#include "processor/ParameterNameTables.h"

#include <map>

namespace PresetLoading
{
namespace
{
    // Ids that a file may lack. Both loaders then plan a 0 for them instead of leaving the current
    // value.
    bool isLimiter2Threshold (const juce::String& id)
    {
        return id == "thresholdLimiter2Slot1" || id == "standardThresholdL2S1" || id == "enhancedThresholdL2S1";
    }

    /** What a file asks for, worked out before anything is set. */
    struct Plan
    {
        // Targets are on the host's 0 to 1 scale, and the parameters are not owned here.
        // Thresholds filled in with 0 are listed too, so this can hold entries although the file
        // supplied nothing.
        std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;
        int fromFile = 0; // changes that come from the file's own values
        int matched = 0; // ids of the list the file holds
        // Held back by a load lock. These count as usable in apply.
        int skipped = 0;
        int rejected = 0;
    };

    // Callers come here only when the file holds a drive. It counts as matched before parsing, so
    // unreadable text still shows that the file is of the right kind.
    void addDrive (Plan& plan, juce::AudioProcessorValueTreeState& parameters, const juce::String& text, bool isFactory)
    {
        ++plan.matched;
        const auto value = PresetValues::parseNumber (text);
        if (! value.has_value())
        {
            ++plan.rejected;
            return;
        }
        // The lock is looked at after parsing, so an unreadable drive counts as rejected even
        // while drive_lock is on.
        const auto drive = adjustDriveForPresetLoad (*value, isFactory, parameters);
        if (! drive.has_value())
            ++plan.skipped;
        else if (auto* p = parameters.getParameter ("drive"))
        {
            plan.changes.emplace_back (p, PresetValues::normalisedFromPlain (*p, *drive));
            ++plan.fromFile;
        }
    }

    PresetLoadResult apply (const Plan& plan, const juce::File& file)
    {
        PresetLoadResult result;
        // Copied before the checks, so a refusal also reports how many values were locked or
        // unreadable.
        result.skippedCount = plan.skipped;
        result.rejectedCount = plan.rejected;

        // Testing for an empty change list would not do: a foreign file can still have put
        // threshold zeros into it.
        if (plan.matched == 0)
        {
            result.errorMessage = "Not a preset of this kind (none of its values): " + file.getFullPathName();
            return result;
        }
        // With three matched values, all rejected, the load is refused. With one matched value
        // that a lock held back, it succeeds with appliedCount 0.
        if (plan.fromFile == 0 && plan.skipped == 0)
        {
            result.errorMessage = "No usable values in preset file: " + file.getFullPathName();
            return result;
        }

        // Filled-in thresholds are counted here as well, so appliedCount can exceed the number of
        // values taken from the file.
        for (const auto& [parameter, normalised] : plan.changes)
        {
            // Only real changes reach the host; an unchanged value still counts as applied.
            if (std::abs (parameter->getValue() - normalised) > 1.0e-7f)
                parameter->setValueNotifyingHost (normalised);
            ++result.appliedCount;
        }
        result.success = true;
        return result;
    }
} // namespace

int getFactoryDriveMode (juce::AudioProcessorValueTreeState& parameters)
{
    auto* parameter = parameters.getParameter ("factory_drive_mode");
    if (parameter == nullptr)
        return 1;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return juce::jlimit (0, 2, choice->getIndex());
    // Any other parameter type is read on its plain scale and rounded, so 1.6 gives mode 2.
    return juce::jlimit (0, 2, juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())));
}

bool isPresetLoadLockOn (const juce::String& kind, juce::AudioProcessorValueTreeState& parameters)
{
    // The group loader passes its ids straight in, so an id that is not one of these three must
    // come out as unlocked.
    const char* id = kind == "input" ? "input_lock" : kind == "output" ? "output_lock"
                                                  : kind == "drive"    ? "drive_lock"
                                                                       : nullptr;
    if (id == nullptr)
        return false;
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return false;
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return parameter->getValue() >= 0.5f;
    return parameter->convertFrom0to1 (parameter->getValue()) >= 0.5f;
}

std::optional<double> adjustDriveForPresetLoad (double storedDrive, bool isFactory, juce::AudioProcessorValueTreeState& parameters)
{
    // The lock comes first: a factory preset in mode 1 leaves a locked drive alone instead of
    // setting it to 0.
    if (isPresetLoadLockOn ("drive", parameters))
        return std::nullopt;
    // A stored 6.5 becomes 0.0 here for a factory preset, while a user preset keeps 6.5.
    if (isFactory && getFactoryDriveMode (parameters) == 1)
        return 0.0;
    return storedDrive;
}

bool readsTrue (const juce::String& attribute)
{
    // An empty or missing attribute yields the terminating null character and so reads false.
    const auto first = attribute.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

juce::String displayNameOf (const juce::XmlElement& root, const juce::File& file)
{
    const auto name = root.getStringAttribute ("name");
    return PresetFileNames::stripPresetIdSuffix (name.isNotEmpty() ? name : PresetFileNames::baseNameOf (file));
}

void markCurrentPreset (juce::AudioProcessorValueTreeState& parameters, const juce::String& name, const juce::String& category, const juce::File& file)
{
    // A ValueTree is a handle to shared data, so writing through this copy changes the state of
    // the parameters. The null undo manager keeps these writes out of any undo history.
    auto state = parameters.state;
    // The category first: the processor reads it when the name changes.
    state.setProperty ("currentPresetCategory", category, nullptr);
    state.setProperty ("currentPresetFilePath", file.getFullPathName(), nullptr);
    // Setting a property to the value it already has notifies nobody, so the message is sent by
    // hand when the name is unchanged.
    if (state.hasProperty ("currentPresetName") && state.getProperty ("currentPresetName").toString() == name)
        state.sendPropertyChangeMessage ("currentPresetName"); // a reload is a step of its own
    else
        state.setProperty ("currentPresetName", name, nullptr);
    state.setProperty ("currentPresetDirty", false, nullptr);
}

PresetLoadResult loadFullStatePresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& parameters)
{
    PresetLoadResult result;
    const auto xml = PresetXmlFile::read (file);
    if (! xml.ok())
    {
        result.errorMessage = xml.error;
        return result;
    }

    const auto isFactory = readsTrue (xml.root->getStringAttribute ("isFactory"));

    // If an id occurs twice, the later child wins.
    std::map<juce::String, juce::String> values;
    for (auto* child : xml.root->getChildIterator())
        if (child->hasAttribute ("id") && child->hasAttribute ("value"))
            values[child->getStringAttribute ("id")] = child->getStringAttribute ("value");

    Plan plan;
    std::vector<juce::RangedAudioParameter*> thresholds;
    // The table drives the loop, so ids in the file that it does not list are ignored.
    for (const auto& stdId : ParameterNameTables::fullStateIds)
    {
        const juce::String id (stdId);
        auto* parameter = parameters.getParameter (id);
        const auto found = values.find (id);

        if (found == values.end())
        {
            if (isLimiter2Threshold (id) && parameter != nullptr)
                thresholds.push_back (parameter);
            continue;
        }

        if (id == "drive")
        {
            addDrive (plan, parameters, found->second, isFactory);
            continue;
        }

        // Counted even when the parameter does not exist, since the id alone shows the kind of
        // file.
        ++plan.matched;
        // Tested before parsing, unlike the drive, so unreadable text under a lock counts as
        // skipped, not rejected.
        if ((id == "input" || id == "output") && isPresetLoadLockOn (id, parameters))
        {
            ++plan.skipped;
            continue;
        }

        const auto value = PresetValues::parseNumber (found->second);
        if (! value.has_value())
            ++plan.rejected;
        else if (parameter != nullptr)
        {
            plan.changes.emplace_back (parameter, PresetValues::normalisedFromPlain (*parameter, *value));
            ++plan.fromFile;
        }
    }

    // Files from before the slot-2 thresholds existed meant them at 0.
    for (auto* threshold : thresholds)
        plan.changes.emplace_back (threshold, PresetValues::normalisedFromPlain (*threshold, 0.0));

    result = apply (plan, file);
    if (result.success)
        markCurrentPreset (parameters, displayNameOf (*xml.root, file), "FULL_STATE", file);
    return result;
}

PresetLoadResult loadParameterGroupPresetFile (const juce::File& file, const juce::String& callerGroupId, juce::AudioProcessorValueTreeState& parameters)
{
    PresetLoadResult result;
    const auto xml = PresetXmlFile::read (file);
    if (! xml.ok())
    {
        result.errorMessage = xml.error;
        return result;
    }

    // The file's own group decides which ids are read; the caller's is a fallback.
    auto groupId = xml.root->getStringAttribute ("parameterGroupId");
    if (groupId.isEmpty())
        groupId = callerGroupId.toUpperCase();
    groupId = PresetGroups::normalizePresetGroupId (groupId);

    if (ParameterNameTables::StateChunkCatalogue.count (groupId.toStdString()) == 0)
    {
        result.errorMessage = "Unknown preset group " + groupId + " in: " + file.getFullPathName();
        return result;
    }

    const auto ids = PresetGroups::parameterIdsOf (groupId);
    if (ids.isEmpty())
    {
        result.errorMessage = "No parameters found for group: " + groupId;
        return result;
    }

    const auto& root = *xml.root;
    const auto isFactory = readsTrue (root.getStringAttribute ("isFactory"));

    Plan plan;
    for (const auto& id : ids)
    {
        auto* parameter = parameters.getParameter (id);

        // Handled before the general lock test, because addDrive applies the lock itself and also
        // the factory drive mode.
        if (id == "drive")
        {
            if (root.hasAttribute (id))
                addDrive (plan, parameters, root.getStringAttribute (id), isFactory);
            continue;
        }
        // A locked value still counts as matched, so a file holding nothing else usable is
        // accepted.
        if (isPresetLoadLockOn (id, parameters))
        {
            if (root.hasAttribute (id))
            {
                ++plan.matched;
                ++plan.skipped;
            }
            continue;
        }
        // Unlike in a full-state load, an id without a parameter does not count as matched here.
        if (parameter == nullptr)
            continue;

        if (! root.hasAttribute (id))
        {
            // Not counted as matched or fromFile, so these zeros alone cannot make a file
            // acceptable.
            if (isLimiter2Threshold (id) && PresetValues::kindOf (parameter) == PresetValues::Kind::real)
                plan.changes.emplace_back (parameter, PresetValues::normalisedFromPlain (*parameter, 0.0));
            continue;
        }

        ++plan.matched;
        // The conversion depends on the parameter as well as the text; no result means the text is
        // unusable and the current value stays.
        if (const auto normalised = PresetValues::normalisedFromGroupText (*parameter, root.getStringAttribute (id)))
        {
            plan.changes.emplace_back (parameter, *normalised);
            ++plan.fromFile;
        }
        else
            ++plan.rejected;
    }

    result = apply (plan, file);
    if (result.success)
        markCurrentPreset (parameters, displayNameOf (root, file), callerGroupId.toUpperCase(), file);
    return result;
}
} // namespace PresetLoading
