/*
 * Sets the same file aside twice in quick succession and checks that both copies survive under
 * different names with their own bytes.
 */
#include "core/DamagedFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// Guards against a second damaged file within the same second replacing the first copy.
TEST (DamagedFile, EachCopyKeepsItsBytesUnderItsOwnDatedName)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("migrations.json");

    juce::Array<juce::File> copies;
    for (const char* content : { "{ first", "{ second" })
    {
        ASSERT_TRUE (file.replaceWithText (content));
        juce::File copy;
        ASSERT_TRUE (setDamagedFileAside (file, copy).wasOk());
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (copy.loadFileAsString(), content);
        EXPECT_TRUE (copy.getFileName().startsWith ("migrations.json.2")) << copy.getFileName();
        EXPECT_TRUE (copy.getFileName().endsWith (".damaged")) << copy.getFileName();
        copies.add (copy);
    }
    EXPECT_NE (copies[0], copies[1]);
    // The first copy is read again because the second call could have replaced it after its
    // earlier check passed.
    EXPECT_EQ (copies[0].loadFileAsString(), "{ first");

    // A file that does not exist gives a failed result, and the output argument keeps its default
    // value.
    juce::File untouched;
    EXPECT_TRUE (setDamagedFileAside (temp.folder.getChildFile ("missing.json"), untouched).failed());
    EXPECT_EQ (untouched, juce::File());
}
