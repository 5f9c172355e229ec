#include "core/SafeFileWrite.h"

#include "platform/ExclusiveFileMove.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace SafeFileWrite
{
namespace
{
    constexpr size_t maxTemporaryStemBytes = 200;

    bool writeTemporary (const juce::File& temp, const void* data, size_t numBytes)
    {
        bool ok = false;
        {
            juce::FileOutputStream out (temp, 16384);
            if (out.openedOk())
            {
                ok = out.write (data, numBytes);
                out.flush();
                ok = ok && out.getStatus().wasOk();
            }
        }
        // The stream drops the result of its buffer's last write: on a filling disk that write
        // can come back short without an error, leaving a cut-off file that looks written.
        ok = ok && temp.getSize() == (juce::int64) numBytes;
        if (! ok)
            temp.deleteFile();
        return ok;
    }
} // namespace

juce::File makeTemporarySibling (const juce::File& target)
{
    // The framework's shared random generator is not safe across threads.
    std::random_device device;
    const auto suffix = juce::String::toHexString ((juce::int64) (((std::uint64_t) device() << 32) | device()));

    // A target whose name is near the file system's limit of 255 bytes still needs a temporary
    // that fits beside it; its name is only a hint to whoever finds a leftover.
    auto stem = target.getFileName();
    while (stem.getNumBytesAsUTF8() > maxTemporaryStemBytes)
        stem = stem.dropLastCharacters (1);
    return target.getSiblingFile ("." + stem + "." + suffix + ".tmp");
}

bool ensureDirectory (const juce::File& folder)
{
    if (folder == juce::File())
        return false;
    if (folder.isDirectory())
        return true;

    // Parent by parent, each failed create checked again: another instance may be creating
    // the same chain at this moment, and the framework gives up at the first folder it loses.
    const auto parent = folder.getParentDirectory();
    if (parent != folder && ! ensureDirectory (parent))
        return false;
    return folder.createDirectory().wasOk() || folder.isDirectory();
}

bool renameReplacing (const juce::File& source, const juce::File& target)
{
    // The framework's move deletes the target first and may fall back to copying; neither is
    // a single step.
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto temp = makeTemporarySibling (target);
    if (! writeTemporary (temp, data, numBytes))
        return false;

    if (! renameReplacing (temp, target))
    {
        temp.deleteFile();
        return false;
    }
    return true;
}

bool replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool createWithText (const juce::File& target, const juce::String& text)
{
    if (target == juce::File() || target.exists())
        return false;

    const auto temp = makeTemporarySibling (target);
    if (! writeTemporary (temp, text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return false;

    if (! moveFileIfTargetAbsent (temp, target))
    {
        temp.deleteFile();
        return false;
    }
    return true;
}
} // namespace SafeFileWrite
