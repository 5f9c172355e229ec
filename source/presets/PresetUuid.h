#pragma once

#include <juce_core/juce_core.h>

/*  Preset identities: random version-4 uuids, 8-4-4-4-12 lower-case hex digits. */
namespace PresetUuid
{
/** A new uuid. Any thread: every thread has its own generator, seeded randomly. */
juce::String generate();

/** 36 characters, "-" at 8, 13, 18 and 23, hex digits of either case elsewhere. */
bool isValid (const juce::String& text);
} // namespace PresetUuid
