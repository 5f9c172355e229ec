/*
 * Turns a fixed table of definitions into preset files. installMissing resolves each definition's
 * group folder, skips files that exist, and has textFor build the XML for the others.
 * installMissingOnce puts a per-process record of data roots in front of it. The parameter tree
 * supplies ids, defaults and the root tag; its current values are not written, so the user's
 * settings at that moment do not leak into a preset.
 */
#include "presets/FactoryPresets.h"

#include "core/SafeFileWrite.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroups.h"
#include "presets/PresetValues.h"
#include "processor/ParameterNameTables.h"

#include <set>

namespace FactoryPresets
{
namespace
{
    struct Definition
    {
        const char* group;
        const char* name;
        const char* uuid; // fixed, so a preset keeps its identity on every machine
        const char* description;
        int limiterType; // slot-1 type index, or -1
    };

    const Definition definitions[] = {
        { "FULL_STATE", "Default", "6f1c2a40-7d3e-4b8a-9c51-0e2f4d6a8b10", "Every setting at its default", -1 },
        { "YSRA_PASS1_L1", "YSRA Clean", "0b7e9d21-3c4f-4a56-8e72-91a0b3c4d5e6", "YSRA PASS1 in slot 1 at its defaults", 0 },
        { "SIMPLE_L1", "Simple Clean", "1c8fae32-4d50-4b67-9f83-a2b1c4d5e6f7", "SIMPLE in slot 1 at its defaults", 1 },
        { "STANDARD_L1", "Standard Clean", "2d90bf43-5e61-4c78-8094-b3c2d5e6f708", "STANDARD in slot 1 at its defaults", 2 },
        { "ENHANCED_L1", "Enhanced Clean", "3ea1c054-6f72-4d89-91a5-c4d3e6f70819", "ENHANCED in slot 1 at its defaults", 3 },
    };

    double defaultPlainOf (const juce::RangedAudioParameter& parameter)
    {
        return (double) parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    // A full state stores its values as PARAM children under the tree's own type name; the other
    // groups store them as attributes of a PARAMETERS root, named by parameter id.
    juce::String textFor (const Definition& d, juce::AudioProcessorValueTreeState& parameters)
    {
        const bool fullState = juce::String (d.group) == "FULL_STATE";
        juce::XmlElement root (fullState ? parameters.state.getType().toString() : juce::String ("PARAMETERS"));
        root.setAttribute ("name", d.name);
        root.setAttribute ("description", d.description);
        root.setAttribute ("category", d.group);
        root.setAttribute ("parameterGroupId", d.group);
        root.setAttribute ("isFactory", "1");
        root.setAttribute ("version", 1);
        root.setAttribute ("client_updated_at", "2026-01-15T12:00:00.000Z");
        root.setAttribute ("preset_uuid", d.uuid);

        const auto ids = PresetGroups::parameterIdsOf (d.group);
        for (const auto& id : ids)
        {
            auto* parameter = parameters.getParameter (id);
            if (parameter == nullptr || PresetValues::kindOf (parameter) == PresetValues::Kind::none)
                continue;

            auto plain = defaultPlainOf (*parameter);
            // The table's index replaces the default of this one parameter: "Simple Clean" writes
            // 1 here, while -1 leaves the default in place.
            if (id == "typeLimiter1Slot1" && d.limiterType >= 0)
                plain = d.limiterType;

            if (fullState)
            {
                auto* param = root.createNewChildElement ("PARAM");
                param->setAttribute ("id", id);
                param->setAttribute ("value", plain);
            }
            else
            {
                const auto kind = PresetValues::kindOf (parameter);
                // Kinds other than real are written as whole numbers, so a plain value of 2.0
                // becomes "2".
                root.setAttribute (id, kind == PresetValues::Kind::real ? PresetValues::formatDouble (plain) : juce::String (juce::roundToInt (plain)));
            }
        }
        return root.toString (juce::XmlElement::TextFormat());
    }
} // namespace

int installMissing (juce::AudioProcessorValueTreeState& parameters)
{
    const auto folders = PresetFolders::getInstance();
    if (folders.getRoot() == juce::File())
        return 0;

    PresetFolders::createMissingFolders();
    int written = 0;
    for (const auto& d : definitions)
    {
        const auto folder = folders.resolvePresetGroup (d.group, true);
        const auto file = folder.getChildFile (PresetFileNames::buildPresetFileName (d.name, d.uuid));
        if (! folder.isDirectory() || file.exists())
            continue;
        // Only successful writes are counted, so a result of 0 can mean that all files were there
        // or that writing failed.
        if (SafeFileWrite::createWithText (file, textFor (d, parameters)))
            ++written;
    }
    return written;
}

int installMissingOnce (juce::AudioProcessorValueTreeState& parameters)
{
    static std::set<juce::String> doneRoots;
    const auto root = PresetFolders::getInstance().getRoot();
    // insert reports false for a root seen before. The root is recorded before the install runs,
    // so a failed write is not tried again through this function in the same process. An empty
    // root is not recorded, so a later call can still install once a root is known.
    if (root == juce::File() || ! doneRoots.insert (root.getFullPathName()).second)
        return 0;
    return installMissing (parameters);
}
} // namespace FactoryPresets
