#pragma once

#include "ui/theme/ThemeSeeds.h"

#include <array>
#include <optional>

/*  "color_theme.json" in the product's state folder, shared by every deliverable and instance:

        { "version": 2, "current": <seeds>, "userSlots": [<seeds> or null, x4], ...other keys }

    A missing, damaged or foreign file reads as an empty object and is never rewritten by
    reading; only an explicit save replaces it, through a temporary file so that another
    process never sees half a file. A save first sets a damaged or foreign file aside as a dated
    ".damaged" copy, so that nothing the user had in it is lost. Message thread.
*/
namespace Theme
{
/** The four user theme slots of the colour panel; an empty optional is an empty slot. */
using UserThemeSlots = std::array<std::optional<ThemeSeeds>, 4>;

/** The theme file's path, or an empty juce::File when there is no data folder. Creates nothing. */
juce::File getColorThemeFile();

/** The file's content as an object; a new empty object when the file is missing, cannot
        be parsed or does not hold an object. */
juce::var readColorThemeFile();

/** Writes an object value to the theme file (creating the state folder when needed)
        through a temporary file and a replace. Fails, leaving any previous file untouched,
        when the value is no object, there is no data folder or the write or replace fails. */
juce::Result writeColorThemeFile (const juce::var& content);

/** A new object with the eight seed keys ("#RRGGBB" colours, numbers, a bool). */
juce::var seedsToVar (const ThemeSeeds& seeds);

/** False, leaving the seeds alone, when the value holds no object. Otherwise starts from
        the default seeds, takes every usable key (bad colour text keeps the default, numbers
        are clamped to their ranges) and returns true. */
bool seedsFromVar (const juce::var& value, ThemeSeeds& seeds);

/** Reads "userSlots" into the slots: an entry with seeds fills its slot, any other entry
        empties it, and slots beyond the array's length stay as they were. */
void readUserThemeSlots (UserThemeSlots& slots);

/** Saves the current theme and the user slots, keeping any other keys of the file. A file that
        cannot be read as an object is first set aside (its copy is named in setAside, when
        given, and in the log); when that fails nothing is written and the failure says why. */
juce::Result saveColorThemeFile (const ThemeSeeds& current, const UserThemeSlots& slots, juce::File* setAside = nullptr);
} // namespace Theme
