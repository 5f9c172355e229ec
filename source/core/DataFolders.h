#pragma once

#include "core/InterProcessFileLock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/*  The product's folders on disk. Every deliverable and every instance shares them:

        <data root>/Korvane                          company folder
            product/KORVANE_LIMITER/state            stand-alone state, theme, graph layout
            product/KORVANE_LIMITER/data             sign-in session, manual pages
            shared/                                  preset trees, deletion record, migrations

    The path functions keep nothing and may run on any thread. When no data root exists they
    return an empty juce::File and create nothing.
*/

/** The company folder. Creates nothing. */
juce::File getCompanyDataFolder();

/** The product folder ("product"/"KORVANE_LIMITER" below the company folder). Creates nothing. */
juce::File getProductDataFolder();

/** Creates the company folder, the product root and the product folder, each only when missing. */
void ensureProductDataFolders();

/** ensureProductDataFolders(), then the "state" folder of the product. */
void ensureStateFolder();

/** The limiter preset root ("shared"/"preset"/"Limiter" below the company folder). Creates nothing. */
juce::File getSharedPresetRoot();

/** "graph_layout.settings" in the state folder; creates the state folder when missing. */
juce::File getGraphLayoutSettingsFile();

/** Options of the graph-layout settings file (XML properties, saved 3 s after a change). */
juce::PropertiesFile::Options makeSettingsFileOptions();

/** "graph_layout.settings" opened with makeSettingsFileOptions(), creating the state folder when
    needed; null when there is no data folder. A file the settings class cannot read safely (too
    large, nested too deep, not well-formed) is first set aside as a ".damaged" copy beside it
    (named in the log) and a fresh one is opened; null when it cannot be moved, so that it is
    never saved over. Hold lockGraphLayoutSettings() around a read, change and save. Message
    thread. */
std::unique_ptr<juce::PropertiesFile> openGraphLayoutSettings();

/** The lock every instance takes around a read, change and save of "graph_layout.settings";
    null (logged) when there is no data folder or another instance kept it too long. */
std::unique_ptr<InterProcessFileLock> lockGraphLayoutSettings();
constexpr int graphLayoutSettingsLockWaitMilliseconds = 5000;
constexpr int graphLayoutSettingsStaleLockSeconds = 30;

/** Removes the stored graph layouts ("graph_layout_full", "graph_layout_split") from a
    processor's state tree and from "graph_layout.settings"; the file is saved only when it
    changed. Message thread. */
void clearStoredGraphLayouts (juce::ValueTree& state);
