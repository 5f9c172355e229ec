#include "core/SafeFileWrite.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** Everything in the folder but the given file (temporaries left behind). */
int othersIn (const juce::File& folder, const juce::File& kept)
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        count += entry.getFile() == kept ? 0 : 1;
    return count;
}
} // namespace

// Guards against a write that a filling disk cut short being renamed over the old file as if whole.
TEST (SafeFileWrite, AWriteCutShortByAFullDiskFailsAndKeepsTheOldFile)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("preset.xml");
    const auto original = juce::String::repeatedString ("old ", 100);
    ASSERT_TRUE (SafeFileWrite::replaceWithText (target, original));

    // Smaller than the stream's buffer (a group preset) and larger (a full-state preset).
    for (const int length : { 2000, 40000 })
    {
        const auto replacement = juce::String::repeatedString ("n", length);
        bool written = true;
        {
            const ScopedFileSizeLimit limit (1000);
            ASSERT_TRUE (limit.isApplied());
            written = SafeFileWrite::replaceWithText (target, replacement);
        }
        EXPECT_FALSE (written) << length;
        EXPECT_EQ (target.loadFileAsString(), original) << length;
        EXPECT_EQ (othersIn (temp.folder, target), 0) << length;
    }

    // A lock file made on a full disk is not taken either.
    const auto lock = temp.folder.getChildFile ("x.lock");
    {
        const ScopedFileSizeLimit limit (4);
        EXPECT_FALSE (SafeFileWrite::createWithText (lock, "holder 1234"));
    }
    EXPECT_FALSE (lock.exists());
}

// Guards against files named near the 255-byte limit, whose temporary name did not fit, never
// being rewritten.
TEST (SafeFileWrite, TargetsWithNamesAtTheFileSystemLimitAreReplaced)
{
    TempFolder temp;
    for (const auto& stem : { juce::String::repeatedString ("x", 251), juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\xb8\xa9"), 83) })
    {
        const auto target = temp.folder.getChildFile (stem + ".xml");
        ASSERT_LE (target.getFileName().getNumBytesAsUTF8(), 255u);
        // The framework's own replace needs a longer temporary name, so the old file is written plainly.
        ASSERT_TRUE (target.appendText ("old"));
        EXPECT_TRUE (SafeFileWrite::replaceWithText (target, "new")) << target.getFileName().getNumBytesAsUTF8();
        EXPECT_EQ (bytesOf (target).toString(), "new");
        EXPECT_EQ (othersIn (temp.folder, target), 0);
        target.deleteFile();
    }
}
