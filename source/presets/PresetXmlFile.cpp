/*
 * Reads preset files through a series of checks and replaces an existing file only when its old
 * content is recognisably a preset. A read goes from file identity to size, text, an XML check and
 * finally parsing, and the first failure ends it with an error. A write runs that same read on an
 * existing target before handing the new text to SafeFileWrite.
 */
#include "presets/PresetXmlFile.h"

#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "platform/FileIdentity.h"

namespace PresetXmlFile
{
ReadResult read (const juce::File& file)
{
    ReadResult result;
    const auto path = file.getFullPathName();
    const auto identity = readFileIdentity (file);

    if (! identity.isRegularFile)
    {
        result.error = "Preset file not found: " + path;
        return result;
    }
    // Checked before any text is loaded: exactly 4 MiB passes, one byte more is refused.
    if (identity.sizeInBytes > maxFileBytes)
    {
        result.error = "Preset file is too large (" + juce::String (identity.sizeInBytes) + " bytes): " + path;
        return result;
    }

    const UntrustedText::Limits limits { maxNestingDepth, maxFileBytes };
    juce::String text;
    if (UntrustedText::readFile (file, text, limits).failed())
    {
        result.error = "Could not read preset file: " + path;
        return result;
    }
    if (const auto check = UntrustedText::checkXml (text, limits); check.failed())
    {
        result.error = "Preset file refused (" + check.getErrorMessage() + "): " + path;
        return result;
    }

    // The framework's parser accepts a text cut off inside the root tag; a preset ends in '>'.
    if (text.trimEnd().endsWithChar ('>'))
        result.root = juce::XmlDocument (text).getDocumentElement();
    // The root is missing here both when the text does not end in '>' and when the parser gave up.
    if (result.root == nullptr)
        result.error = "Failed to parse XML file: " + path;
    return result;
}

bool isPresetRootTag (const juce::String& tag)
{
    // Case matters. A writer's root tag has to be listed here, or its own file would be refused at
    // the next overwrite.
    return tag == "PARAMETERS" || tag == "Parameters" || tag == "GRAPHS_PRESET";
}

juce::Result write (const juce::XmlElement& root, const juce::File& target)
{
    const auto path = target.getFullPathName();
    if (target == juce::File())
        return juce::Result::fail ("No preset folder (no data folder)");

    const auto identity = readFileIdentity (target);
    // A missing target skips these checks, since there is no old content to protect.
    if (identity.exists)
    {
        if (! identity.isRegularFile)
            return juce::Result::fail ("Not a preset file: " + path);
        if (identity.isWriteProtected)
            return juce::Result::fail ("Preset file is read-only: " + path);

        const auto existing = read (target);
        if (! existing.ok())
            return juce::Result::fail ("Existing file is damaged and was kept: " + path);
        if (! isPresetRootTag (existing.root->getTagName()))
            return juce::Result::fail ("Existing file is not a preset and was kept: " + path);
    }

    const auto text = root.toString (juce::XmlElement::TextFormat());
    if (! SafeFileWrite::replaceWithText (target, text))
        return juce::Result::fail ("Failed to write preset file: " + path);
    return juce::Result::ok();
}
} // namespace PresetXmlFile
