#pragma once

#include <juce_core/juce_core.h>

/** One preset as a scan finds it; a value copied freely (tables hold copies). */
struct PresetInfo
{
    juce::String name;
    juce::String description;
    /** The file's own "category" attribute, else folderCategory. */
    juce::String category;
    juce::File file;
    /** The "preset_uuid" attribute. */
    juce::String uuid;
    /** Found in a FACTORY tree. */
    bool isFactory = true;
    /** The headphone profile an equaliser preset names; empty otherwise. */
    juce::String headphoneProfile;
    /** Day and month of the last change ("05 Mar"), empty when unknown. */
    juce::String dateText;
    /** The category the file's path gives. */
    juce::String folderCategory = "FULL_STATE";
};
