#pragma once

#include <juce_core/juce_core.h>

/** What a full-state, synced, group or graph-layout write did. */
struct PresetWriteResult
{
    bool success = false;
    int parameterCount = 0;
    /** Empty on success. */
    juce::String errorMessage;
    /** The file written; empty on failure. */
    juce::File file;
    /** The version written (0 on failure). */
    int version = 0;
};

/** What a load did. On failure nothing changed: no parameter, no property. */
struct PresetLoadResult
{
    bool success = false;
    /** Parameters whose value was set. */
    int appliedCount = 0;
    /** Values kept back by a load lock. */
    int skippedCount = 0;
    /** Values the file holds that are not finite numbers, left alone. */
    int rejectedCount = 0;
    juce::String errorMessage;
};

/** The outcome of a user-level operation (save, re-save, delete, load), in the terms a panel
    shows: a notice title and message by locale key, with the values to put into them. */
struct PresetOperationOutcome
{
    bool success = false;
    /** Nothing was done and nothing needs saying (a colour preset re-save, a cancelled step). */
    bool silent = false;
    juce::String titleKey;
    juce::String messageKey;
    /** Text that follows the message (a group id, a preset name), or replaces "{0}". */
    juce::String detail;
    /** The write or load behind it, for counts, files and versions. */
    PresetWriteResult write;
    PresetLoadResult load;
    /** The twin-slot copy of a limiter-slot preset, when one was attempted. */
    bool twinAttempted = false;
    PresetWriteResult twin;
};
