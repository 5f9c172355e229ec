/*
 * Exercises the version check at two depths. Most cases hand JSON text straight to the reply
 * parser through a small helper, while the last test runs the whole fetch against a local HTTP
 * server. Both paths report the same way: true with a filled info, or false with the info back at
 * its empty state and a reason in the error string. Expected reasons are mostly looked up through
 * the locale manager, so they follow whichever language is loaded. The cases sit in tables, with a
 * trace or a streamed message naming the row that failed.
 */
#include "ui/settings/VersionCheckService.h"
#include "account/AccountServiceSettings.h"
#include "support/LocalHttpServer.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

namespace
{
using Info = VersionCheckService::VersionInfo;

// One number feeds both limits, so a test that needs a quick failure shortens them together.
AccountServiceSettings settingsFor (const juce::String& base, int timeoutMs = 3000)
{
    AccountServiceSettings settings;
    settings.baseAddress = base;
    settings.requestTimeoutMs = timeoutMs;
    settings.replyTimeoutMs = timeoutMs;
    return settings;
}

// Text that is not JSON does not fail here: juce::JSON::parse turns it into a void value, and
// parseReply has to reject that itself. The defaults stand for the ordinary case of an English
// client and a 200 reply.
bool parse (const juce::String& json, Info& info, juce::String& error, const juce::String& language = "en", int status = 200)
{
    return VersionCheckService::parseReply (status, juce::JSON::parse (json), info, error, language);
}

// Means something only if the info held other values beforehand, so callers pass one with a stale
// or previously fetched version in it.
void expectReset (const Info& info)
{
    EXPECT_FALSE (info.valid);
    EXPECT_TRUE (info.currentVersion.isEmpty());
    EXPECT_TRUE (info.updateMessage.isEmpty());
    EXPECT_TRUE (info.downloadLinux.isEmpty());
    EXPECT_FALSE (info.forceUpdate);
}
} // namespace

TEST (VersionCheckService, ComparesVersionsPartByPartAsNumbers)
{
    struct Case
    {
        const char* current;
        const char* latest;
        bool newer;
    };
    const Case cases[] = {
        { "0.9.18", "0.9.19", true },
        { "0.9.18", "0.10.0", true },
        { "0.9.18", "1", true },
        { "0.9.18", "1.0.0", true },
        { "0.9.18", "0.9.18", false },
        { "0.9.18", "0.9.18.0", false },
        { "0.9.18", "0.9.18.", false },
        { "0.9.18", "0.9.17.9", false },
        { "0.9.18", "0.9", false },
        { "0.9.18", "0.9.18-beta", false },
        { "0.9.18", "0.9.19rc1", true },
        { "0.9.18", "v1.0", false },
        { "0.9.18", "", false },
        { "", "0.0.1", true },
        { "1.2", " 1.3", true },
        { "1.99999999999", "1.2147483647", false }, // both saturate to the same part
        { "1.0", "1.-1", false },
        { "1..2", "1.0.3", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VersionCheckService::isNewerVersion (c.current, c.latest), c.newer) << c.current << " -> " << c.latest;
}

TEST (VersionCheckService, ReadsEveryKeyOfAFullReply)
{
    Info info;
    juce::String error;
    ASSERT_TRUE (parse (R"({"current_version":"1.2.3","release_date":"2026-11-02",
        "release_notes":{"en":["One","Two"]},"update_message":{"en":"Get it"},"force_update":true,
        "download_urls":{"windows":"https://x/w.exe","mac":"https://x/m.pkg","linux":"https://x/l.tar.gz"},
        "download_sha256":{"linux":"  ABCDEF  "},"download_size":{"linux":1234},"unknown":5})",
        info, error));
    EXPECT_TRUE (info.valid);
    EXPECT_EQ (info.currentVersion, "1.2.3");
    EXPECT_EQ (info.releaseDate, "2026-11-02");
    // Note lines are joined with a line feed between them and none after the last.
    EXPECT_EQ (info.releaseNotes, "One\nTwo");
    EXPECT_EQ (info.updateMessage, "Get it");
    EXPECT_TRUE (info.forceUpdate);
    EXPECT_EQ (info.downloadWindows, "https://x/w.exe");
    EXPECT_EQ (info.downloadMac, "https://x/m.pkg");
    // The reply has no separate entry for this build, and the field stays empty instead of
    // borrowing the mac link.
    EXPECT_TRUE (info.downloadMacX86.isEmpty());
    EXPECT_EQ (info.downloadLinux, "https://x/l.tar.gz");
    // The digest is trimmed and lower-cased on reading, so "  ABCDEF  " and "abcdef" are equal to
    // later code.
    EXPECT_EQ (info.downloadLinuxSha256, "abcdef");
    EXPECT_EQ (info.downloadLinuxSize, 1234);
    EXPECT_TRUE (error.isEmpty());
}

TEST (VersionCheckService, PicksNotesAndMessageByLanguage)
{
    struct Case
    {
        const char* name;
        const char* json;
        const char* language;
        const char* notes;
        const char* message;
    };
    // Notes must be an array under a language key; a bare string gives empty notes. The message
    // falls back in two steps, first to the English entry and then to a fixed sentence, so it is
    // not empty in these rows even when the reply says nothing.
    const Case cases[] = {
        { "own language wins", R"({"release_notes":{"de":["Eins","Zwei"],"en":["One"]},"update_message":{"de":"Neu","en":"New"}})", "de", "Eins\nZwei", "Neu" },
        { "English when missing", R"({"release_notes":{"en":["One","Two"]},"update_message":{"en":"New"}})", "fr", "One\nTwo", "New" },
        { "a string entry is no notes", R"({"release_notes":{"de":"Eins"}})", "de", "", "A new version is available!" },
        { "plain strings", R"({"release_notes":"text","update_message":"plain"})", "en", "", "A new version is available!" },
        { "numbers in the text form", R"({"release_notes":{"en":[1,true]},"update_message":{"en":7}})", "en", "1\n1", "7" }, // var text forms: true reads "1"
        { "no known key", R"({})", "en", "", "A new version is available!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Info info;
        juce::String error;
        ASSERT_TRUE (parse (c.json, info, error, c.language));
        EXPECT_EQ (info.releaseNotes, juce::String (c.notes));
        EXPECT_EQ (info.updateMessage, juce::String (c.message));
    }
}

TEST (VersionCheckService, FailedRepliesLeaveTheInfoResetAndSayWhy)
{
    auto& locale = LocaleManager::getInstance();
    struct Case
    {
        const char* name;
        int status;
        const char* body;
        juce::String error;
    };
    // The mere presence of an error key fails the reply, even when its value is null. That row
    // ends with an empty error text, so callers must go by the return value and not by whether the
    // text is empty. The 9.9.9 in several bodies would show up if a failed reply were still read.
    const Case cases[] = {
        { "error value", 200, R"({"error":"maintenance","current_version":"9.9.9"})", "maintenance" },
        { "null error", 200, R"({"error":null,"current_version":"9.9.9"})", "" },
        { "not JSON", 200, "<html>oops</html>", locale.getText ("version_check_invalid_response") },
        { "array", 200, "[1,2]", locale.getText ("version_check_invalid_response") },
        { "not found", 404, R"({"current_version":"9.9.9"})", locale.getText ("version_check_service_error") + "404" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Info info;
        // Both outputs start out dirty, so the checks below prove that the parser clears them and
        // does not merely leave them alone.
        info.currentVersion = "stale";
        juce::String error = "stale";
        EXPECT_FALSE (parse (c.body, info, error, "en", c.status));
        expectReset (info);
        EXPECT_EQ (error, c.error);
    }
}

TEST (VersionCheckService, FetchesFromTheServiceAndFailsCleanlyOnBadAnswers)
{
    LocalHttpServer server;
    // The 1500 ms limit bounds how long the stalled reply further down holds up the test. Declared
    // after the server, this object is destroyed before it.
    const ScopedAccountServiceSettings pointed (settingsFor (server.baseAddress(), 1500));
    const juce::String path = "velmoor/version/";
    auto& locale = LocaleManager::getInstance();

    server.setReply (path, LocalHttpServer::Reply::json (200, R"({"current_version":"2.0.0","release_notes":{"en":["A"]}})"));
    Info info;
    juce::String error;
    ASSERT_TRUE (VersionCheckService::fetchVersionInfo (info, error, "en"));
    EXPECT_EQ (info.currentVersion, "2.0.0");
    EXPECT_EQ (info.releaseNotes, "A");
    const auto requests = server.getRequests();
    // Exactly one request also shows that a good answer is not fetched twice.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].header ("Accept"), "application/json");
    // The version check goes out without account credentials.
    EXPECT_TRUE (requests[0].header ("Authorization").isEmpty());

    struct Case
    {
        const char* name;
        LocalHttpServer::Reply reply;
        juce::String error;
    };
    const Case cases[] = {
        { "server error", LocalHttpServer::Reply::json (500, R"({"current_version":"9.9.9"})"), locale.getText ("version_check_service_error") + "500" },
        { "garbage", LocalHttpServer::Reply::text (200, "\x01\x02 not json"), locale.getText ("version_check_invalid_response") },
        { "stall past the time limit", LocalHttpServer::Reply::stalled(), locale.getText ("version_check_connection_failed") },
    };
    // The info is shared across the rows on purpose: the first one starts with 2.0.0 from the good
    // fetch, so an old result surviving a failure would be caught.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setReply (path, c.reply);
        EXPECT_FALSE (VersionCheckService::fetchVersionInfo (info, error, "en"));
        expectReset (info);
        EXPECT_EQ (error, c.error);
    }

    // Half a reply is no reply, whatever the transport makes of it.
    server.setReply (path, LocalHttpServer::Reply::cut (200, R"({"current_version":"9.9.9","release_date":"2026-01-01"})"));
    EXPECT_FALSE (VersionCheckService::fetchVersionInfo (info, error, "en"));
    expectReset (info);
    // The exact text is left open, because a cut body may surface as a broken connection or as
    // invalid JSON.
    EXPECT_TRUE (error.isNotEmpty());

    // With nothing listening any more, the refused connection must give the same text as the
    // timeout above.
    server.stop();
    EXPECT_FALSE (VersionCheckService::fetchVersionInfo (info, error, "en"));
    EXPECT_EQ (error, locale.getText ("version_check_connection_failed"));
}
