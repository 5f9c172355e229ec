#pragma once

#include "ui/graphs/layout/GraphLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

/*  The two homes of a graph panel's layout: the processor's state tree (per instance, saved
    with the plug-in state) and "graph_layout.settings" (the last layout any instance stored),
    one text per panel mode under "graph_layout_full" / "graph_layout_split". Message thread.
*/

/** "graph_layout_split" for the split mode, "graph_layout_full" for any other. */
const char* graphLayoutKeyFor (GraphLayout::PanelMode mode);

void storeGraphLayoutInState (juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode, const juce::String& text);
void storeGraphLayoutInSettingsFile (GraphLayout::PanelMode mode, const juce::String& text);

/** True when "new_instance_layout" in the settings file is 1: panels without a layout of
    their own start empty rather than from the last stored layout. */
bool readNewInstanceLayoutSetting();

/** Sets "new_instance_layout" to 1 (new panels start empty) or 0, keeping the file's other keys;
    read, changed and saved under the file's inter-process lock. False when the lock or the file
    could not be had (nothing changed). */
bool writeNewInstanceLayoutSetting (bool emptyPanel);

/** The layout a panel starts from: the instance's own, else (unless new instances start empty)
    the settings file's; the mode is set to the requested one. False, target untouched, when
    neither reads. */
bool loadInitialGraphLayout (const juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode, GraphLayout& target);

/** The state tree's layout text for the mode; empty when none is stored. */
juce::String readStoredGraphLayout (const juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode);

/** "GRAPHS_FULL" -> full, "GRAPHS_SPLIT" -> split (exact); false for anything else. */
bool parseGraphsPanelMode (const juce::String& groupKey, GraphLayout::PanelMode& mode);

/** Stores the layout a preset element holds (the element itself when it is a "GraphLayout",
    else its first "GraphLayout" child) for the mode, in both homes. False, changing nothing,
    when there is no readable layout. */
bool applyGraphLayoutPreset (juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode, const juce::XmlElement* element);
