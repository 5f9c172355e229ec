#pragma once

#include "platform/CommonDataRoot.h"
#include "presets/PresetDeletionLog.h"
#include "presets/PresetFileRules.h"
#include "presets/PresetFolders.h"
#include "presets/PresetInfo.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/ProcessorTestHelpers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace PresetTest
{
/** Every parameter's normalised value by id. */
inline std::map<juce::String, float> snapshot (YSRALimiterAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

/** The ids whose value differs between two snapshots. */
inline juce::StringArray changedIds (const std::map<juce::String, float>& before, const std::map<juce::String, float>& after)
{
    juce::StringArray ids;
    for (const auto& [id, value] : after)
        if (std::abs (before.at (id) - value) > 1.0e-6f)
            ids.add (id);
    return ids;
}

inline juce::var property (YSRALimiterAudioProcessor& p, const char* name)
{
    return p.getParameters().state.getProperty (name);
}

/** A user preset as a scan would list it. */
inline PresetInfo userPresetInfo (const juce::File& file, const char* category, const juce::String& name)
{
    PresetInfo info;
    info.file = file;
    info.folderCategory = category;
    info.category = category;
    info.name = name;
    info.isFactory = false;
    info.uuid = PresetFileRules::readPresetUuid (file);
    return info;
}

/** The identifiers the deletion log holds, in order. */
inline juce::StringArray loggedIds()
{
    juce::StringArray ids;
    const auto value = juce::JSON::parse (PresetDeletionLog::getLogFile().loadFileAsString());
    if (auto* array = value["deleted_uuids"].getArray())
        for (const auto& v : *array)
            ids.add (v.toString());
    return ids;
}

/** Counts what a host hears: one call per parameter change it is told of. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changed.insert (index);
        ++calls;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::set<int> changed;
    int calls = 0;
};

/** A processor whose data root is a fresh temporary folder. */
struct Fixture : ::testing::Test
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = TestHelpers::makeProcessor();
    juce::AudioProcessorValueTreeState& parameters = processor->getParameters();

    juce::File limiterRoot() const { return temp.folder.getChildFile ("Korvane/shared/preset/Limiter"); }
    juce::File userFolder (const char* group) const { return limiterRoot().getChildFile ("USER").getChildFile (group); }

    void setPlain (const char* id, float value) { TestHelpers::setPlain (*processor, id, value); }
    float plain (const char* id) { return TestHelpers::plain (*processor, id); }

    /** The only "*.xml" file of a folder (fails the test when there is not exactly one). */
    juce::File onlyPresetIn (const juce::File& folder)
    {
        const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
        EXPECT_EQ (files.size(), 1) << folder.getFullPathName();
        return files.isEmpty() ? juce::File() : files.getFirst();
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }
};
} // namespace PresetTest
