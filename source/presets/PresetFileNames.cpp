/*
 * Turns preset names into file names and back. buildPresetFileName cleans the name and appends the
 * uuid in brackets, and stripPresetIdSuffix cuts that suffix off again. The steps of
 * sanitizePresetName depend on their order, since later ones work on what earlier ones leave
 * behind.
 */
#include "presets/PresetFileNames.h"

namespace PresetFileNames
{
namespace
{
    const juce::String forbidden = "\\/:*?\"<>|";

    bool isReservedDeviceName (const juce::String& stem)
    {
        const auto upper = stem.toUpperCase();
        static const juce::StringArray names { "CON", "PRN", "AUX", "NUL" };
        if (names.contains (upper))
            return true;
        // COM1 to COM9 and LPT1 to LPT9 match, COM0 and COM10 do not.
        return upper.length() == 4 && (upper.startsWith ("COM") || upper.startsWith ("LPT"))
               && juce::CharacterFunctions::isDigit (upper[3]) && upper[3] != '0';
    }

    juce::String cutToUtf8Bytes (const juce::String& text, int maxBytes)
    {
        if ((int) text.getNumBytesAsUTF8() <= maxBytes)
            return text;

        juce::String cut;
        int bytes = 0;
        for (auto c : text)
        {
            // Counted per character, so a multi-byte one is kept or left out whole: with 119 of
            // 120 bytes used, a two-byte letter ends the loop.
            const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
            if (bytes + size > maxBytes)
                break;
            cut += juce::String::charToString (c);
            bytes += size;
        }
        return cut;
    }
} // namespace

juce::String sanitizePresetName (const juce::String& name)
{
    juce::String text;
    for (auto c : name.trim())
    {
        if (c == '\t' || c == '\r' || c == '\n')
            text += " ";
        else if (c < 0x20 || c == 0x7f)
            continue;
        else if (forbidden.containsChar (c))
            text += "_";
        else
            text += juce::String::charToString (c);
    }

    // One pass is not enough for longer runs: four blanks become two, then one.
    while (text.contains ("  "))
        text = text.replace ("  ", " ");

    text = text.trim();
    // Trimming after each removed dot exposes the next one: ". .name" becomes ".name", then
    // "name".
    while (text.startsWithChar ('.'))
        text = text.substring (1).trimStart();
    while (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1).trimEnd();

    // Done before the cut, so that the added underscore counts towards the byte limit.
    if (isReservedDeviceName (text))
        text = "_" + text;

    // The cut can leave a blank at the end, hence another trim.
    text = cutToUtf8Bytes (text, maxStemBytes).trim();
    return text.isEmpty() ? juce::String ("Preset") : text;
}

juce::String buildPresetFileName (const juce::String& name, const juce::String& uuid)
{
    return sanitizePresetName (name) + " [id=" + uuid + "].xml";
}

juce::String stripPresetIdSuffix (const juce::String& text)
{
    const auto marker = text.lastIndexOf (" [id=");
    // The text has to end in the bracket, so a name that still carries ".xml" comes back whole;
    // take the extension off first.
    if (marker < 0 || ! text.trimEnd().endsWithChar (']'))
        return text;
    return text.substring (0, marker);
}

bool containsForbiddenCharacter (const juce::String& name)
{
    return name.containsAnyOf (forbidden);
}

juce::String baseNameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}
} // namespace PresetFileNames
