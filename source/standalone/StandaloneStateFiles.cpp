/*
 * Finds, reads and writes the stand-alone program's state files. An empty File stands for "no data
 * folder" throughout: the path functions pass it on, and the readers and writers test for it first
 * and report failure. XML is read through a size-limited parser, binary state through a chain of
 * checks, and writing goes through SafeFileWrite. The window state is changed by reading the whole
 * element, editing it and writing it back.
 */
#include "standalone/StandaloneStateFiles.h"

#include "core/DataFolders.h"
#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "platform/FileIdentity.h"

namespace StandaloneStateFiles
{
namespace
{
    juce::File stateFile (const char* name)
    {
        // The empty folder is passed on as an empty file instead of being joined with the name, so
        // callers have one value to test for.
        const auto folder = getStateFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile (name);
    }
} // namespace

juce::File getStateFolder()
{
    const auto product = getProductDataFolder();
    if (product == juce::File())
        return {};

    // Runs on every request for a path, so a folder deleted while the program runs is asked for
    // again before the next write.
    ensureStateFolder();
    return product.getChildFile ("state");
}

juce::File getPluginStateFile() { return stateFile ("plugin_state.bin"); }
juce::File getAudioDeviceStateFile() { return stateFile ("audio_device_state.xml"); }
juce::File getWindowStateFile() { return stateFile ("window_state.xml"); }

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    std::unique_ptr<juce::XmlElement> xml;
    UntrustedText::Limits limits;
    // One MiB, set here for these small files instead of the default of the limits.
    limits.maxBytes = 1024 * 1024;
    if (UntrustedText::parseXmlFile (file, xml, limits).failed())
        return {};
    return xml;
}

bool writeXmlFile (const juce::File& file, const juce::XmlElement& xml)
{
    if (file == juce::File())
        return false;
    return SafeFileWrite::replaceWithText (file, xml.toString());
}

bool updateWindowState (const std::function<void (juce::XmlElement&)>& change)
{
    const auto file = getWindowStateFile();
    // Leaves before the callback runs: without a file, the caller's change is not called at all.
    if (file == juce::File())
        return false;

    auto xml = readXmlFile (file);
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> ("WindowState");

    change (*xml);
    return writeXmlFile (file, *xml);
}

juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& block)
{
    if (file == juce::File())
        return juce::Result::fail ("No file was given.");
    // The checks run from the general to the particular so that the message names the real cause;
    // a folder, for instance, would otherwise be reported as missing.
    if (file.isDirectory())
        return juce::Result::fail ("\"" + file.getFileName() + "\" is a folder.");
    if (! file.existsAsFile())
        return juce::Result::fail ("\"" + file.getFileName() + "\" does not exist.");
    // Opening a pipe waits for a writer, a device may never end: neither is a saved state.
    if (! readFileIdentity (file).isRegularFile)
        return juce::Result::fail ("\"" + file.getFileName() + "\" is not a regular file.");
    // Refuses by the reported size first, so an oversized file is not read into memory at all.
    if (file.getSize() > maxStateFileBytes)
        return juce::Result::fail ("\"" + file.getFileName() + "\" is too large to be a saved state ("
                                   + juce::File::descriptionOfSizeInBytes (file.getSize()) + ").");

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return juce::Result::fail ("\"" + file.getFileName() + "\" could not be read: " + in.getStatus().getErrorMessage());

    juce::MemoryBlock data;
    // Read no more than the limit, even if the file grew since its size was asked.
    in.readIntoMemoryBlock (data, maxStateFileBytes + 1);
    // The one extra byte asked for tells a full file from one that is too long: 33554432 bytes
    // pass, 33554433 fail.
    if ((juce::int64) data.getSize() > maxStateFileBytes)
        return juce::Result::fail ("\"" + file.getFileName() + "\" is too large to be a saved state.");

    // The caller's block is replaced only here, so after a failure it still holds what it held
    // before.
    block = std::move (data);
    return juce::Result::ok();
}

bool writeStateFile (const juce::File& file, const juce::MemoryBlock& block)
{
    if (file == juce::File())
        return false;

    // A file that is already absent counts as success, as the wanted result is there.
    if (block.isEmpty())
        return ! file.exists() || file.deleteFile();

    return SafeFileWrite::replaceWithData (file, block.getData(), block.getSize());
}
} // namespace StandaloneStateFiles
