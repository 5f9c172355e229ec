/*
 * Checks which contents of the stored session file count as signed in. Each table case deletes
 * what is at the token path, puts its own variant there and asks hasUnexpiredStoredToken. The
 * fixture redirects the data root to a temporary folder before a test body runs, so the path
 * lookups of helpers and tests land there.
 */
#include "account/TokenDataFile.h"
#include "core/DataFolders.h"
#include "platform/CommonDataRoot.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
struct TokenDataFile : ::testing::Test
{
    TempFolder temp;
    // Built from temp, so it must stay declared after it; destruction in reverse order then ends
    // the override before the folder object goes.
    ScopedDataRootOverride root { temp.folder };

    static void writeSession (const juce::String& json)
    {
        const auto file = getTokenDataFile();
        file.getParentDirectory().createDirectory();
        // A failed ASSERT returns from this helper only; the calling case still runs on to its own
        // check.
        ASSERT_TRUE (file.replaceWithText (json));
    }

    // The token is inserted without escaping, so it must hold no quotes or backslashes. The time
    // is a bare number of milliseconds.
    static juce::String session (const juce::String& token, juce::int64 expiresMs)
    {
        return "{\"token\": \"" + token + "\", \"expirationTime\": " + juce::String (expiresMs) + "}";
    }
};
} // namespace

TEST_F (TokenDataFile, StoredSessionReadsAsSignedInOnlyWithATokenThatHasNotExpired)
{
    // Taken once for the whole table: now - 1 is past from the start, and now + 60000 leaves a
    // minute to reach its check.
    const auto now = juce::Time::currentTimeMillis();
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool expected;
    };
    const Case cases[] = {
        { "no file", [] {}, false },
        // Guards against a deeply nested file exhausting the stack in the JSON parser.
        { "nested 100,000 deep", []
            { writeSession (DeepText::jsonObject (DeepText::crashingDepth)); },
            false },
        { "valid for a minute", [now]
            { writeSession (session ("abc", now + 60000)); },
            true },
        { "expired a millisecond ago", [now]
            { writeSession (session ("abc", now - 1)); },
            false },
        { "empty token", [now]
            { writeSession (session ("", now + 60000)); },
            false },
        { "no expiration", []
            { writeSession ("{\"token\": \"abc\"}"); },
            false },
        { "no token", [now]
            { writeSession ("{\"expirationTime\": " + juce::String (now + 60000) + "}"); },
            false },
        { "not json", []
            { writeSession ("token=abc"); },
            false },
        { "array root", []
            { writeSession ("[{\"token\": \"abc\"}]"); },
            false },
        { "a folder", []
            { getTokenDataFile().createDirectory(); },
            false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Recursive, so that a folder at this path, such as the last case makes, would go as well.
        getTokenDataFile().deleteRecursively();
        c.prepare();
        EXPECT_EQ (hasUnexpiredStoredToken(), c.expected);
    }
    EXPECT_EQ (getTokenDataFile(), getProductDataFolder().getChildFile ("data/token_data.json"));
}
