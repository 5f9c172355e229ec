/*
 * Tests how a session is saved, loaded and reset on disk, with its tokens sealed under a key that
 * lies in a sibling file. The usual path is to save a session or write a file by hand, alter the
 * file or its key, load into a fresh LoginUtilities and compare both the object and what is on
 * disk. A scoped clock supplies the time that expiries are measured against, and the fixture's
 * local server plays the account service. The last two tests use UserDataProtection directly, in
 * temporary folders of their own.
 */
#include "account/SessionTestSupport.h"
#include "core/DataFolders.h"
#include "platform/UserDataProtection.h"

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace AccountTest;
using Reply = LocalHttpServer::Reply;

namespace
{
// In milliseconds: 86,400,000. The 64-bit type matters for the multiples: 30 * day is
// 2,592,000,000, beyond a 32-bit int.
constexpr juce::int64 day = 24 * 3600 * 1000;

using TokenFile = SessionFixture;

// Gives the permission bits, or -1 when stat fails, which equals no expected mode. The mask drops
// the file type, so a private regular file gives plain 0600.
int modeOf (const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;
    return static_cast<int> (info.st_mode & 0777);
}

// Goes round the session's own saving, so tokens reach the file unsealed and malformed content can
// be written too.
void writeFile (const juce::String& text)
{
    const auto file = getTokenDataFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

// Lists the members in the order the object holds them, so comparisons check the order as well as
// the presence. Anything but an object, such as an array, gives an empty list.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& member : o->getProperties())
            keys.add (member.name.toString());
    return keys;
}

/** Runs the work on a thread of its own; false when it is still blocked after a few seconds, in
    which case writers open the pipe until it is let go. */
template <typename Work>
bool finishesWithoutBlocking (Work work, const juce::File& pipe)
{
    // The future of std::async waits for its work when destroyed, so blocked work has to be
    // released before this function can return.
    auto done = std::async (std::launch::async, std::move (work));
    // The verdict is taken before the loop below frees the work, so a call that needed that help
    // still counts as blocked. With O_NONBLOCK, opening a pipe for writing fails at once while
    // nobody reads it; once a reader waits, opening and closing wakes it with an end of file.
    const auto finished = done.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    // The reader may open the pipe more than once.
    while (done.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
        if (const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close (fd);
    return finished;
}

// An unreadable file or a missing member gives an empty string. Booleans come out as "1" and "0",
// which the callers compare with.
juce::String stored (const juce::String& key)
{
    return readTokenDataObject().value_or (juce::var())[juce::Identifier (key)].toString();
}
} // namespace

TEST_F (TokenFile, SavedSessionKeepsItsTokensProtectedAndPrivate)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    const juce::String access = "access-token-4f1c9e";
    const juce::String refresh = "refresh-token-77aa01";

    // Neither expiry time is set, so the save has to fill in both; the 30 and 90 days checked
    // below come from there.
    LoginUtilities session;
    session.token = access;
    session.refreshToken = refresh;
    session.onboardingCompleted = true;
    ASSERT_TRUE (session.saveTokenData ("Ana Lima", "ana@example.com"));

    const auto file = getTokenDataFile();
    const auto bytes = fileBytes (file);
    const auto text = file.loadFileAsString();

    EXPECT_EQ (keysOf (juce::JSON::parse (text)),
        juce::StringArray ({ "token", "refreshToken", "expirationTime", "refreshTokenExpirationTime", "userFullName", "userEmailAddress",
            "cloudSyncMode", "onboardingCompleted", "termsAccepted", "walkthroughCompleted", "tokensProtected" }));
    EXPECT_TRUE (text.contains ("\r\n"));
    // The saved text has no line end after its closing brace, so one is added here to let the last
    // line pass.
    EXPECT_TRUE (everyLineEndsWithCrLf (text + "\r\n")) << "no bare line feeds";
    // Tested on the raw bytes, because loading a file as text strips a UTF-8 mark and would hide
    // it.
    EXPECT_NE (static_cast<unsigned char> (static_cast<const char*> (bytes.getData())[0]), 0xef) << "no byte-order mark";

    for (const auto& secret : { access, refresh })
    {
        EXPECT_FALSE (text.contains (secret));
        // Base64 would hide a token from a plain search yet protect nothing. The 19 bytes of the
        // access token encode with two padding signs and the 20 of the refresh token with one, so
        // the trimmed form also finds an encoding without padding.
        EXPECT_FALSE (text.contains (juce::Base64::toBase64 (secret)));
        EXPECT_FALSE (text.contains (juce::Base64::toBase64 (secret).trimCharactersAtEnd ("=")));
    }

    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (modeOf (file.getSiblingFile (UserDataProtection::keyFileName)), 0600);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*.tmp"), 0);
    EXPECT_EQ (session.expirationTime, clock.now() + 30 * day) << "a save fills a missing expiry and keeps it";
    EXPECT_EQ (session.refreshTokenExpirationTime, clock.now() + 90 * day);
    EXPECT_TRUE (hasUnexpiredStoredToken()) << "readers that test the stored token agree";

    LoginUtilities reader;
    reader.cloudSyncMode = false;
    // Loading a cloud session can start a check against this path in the background. A 401 there
    // signs the session out, as a later test shows, so a 200 is kept ready.
    server.setReply ("api/v1/profile/", Reply::json (200, "{}"));
    EXPECT_TRUE (reader.loadTokenData());
    EXPECT_EQ (reader.token, access);
    EXPECT_EQ (reader.refreshToken, refresh);
    EXPECT_EQ (reader.userFullName, "Ana Lima");
    EXPECT_TRUE (reader.onboardingCompleted);
    EXPECT_TRUE (reader.isLoggedIn());
}

TEST_F (TokenFile, PlainTokensOfAnEarlierVersionAreProtectedAtOnce)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    // The access token ended a millisecond ago while the refresh token has a day left. The false
    // autoSyncEnabled and the unknown member extra show whether rewriting the file loses anything.
    writeFile ("{\"token\": \"plain-a\", \"refreshToken\": \"plain-r\", \"expirationTime\": " + juce::String (clock.now() - 1)
               + ", \"refreshTokenExpirationTime\": " + juce::String (clock.now() + day)
               + ", \"userFullName\": \"Ana\", \"autoSyncEnabled\": false, \"termsAccepted\": true, \"extra\": 1}");

    LoginUtilities session;
    EXPECT_TRUE (session.loadTokenData()) << "expired access token, refreshable";
    EXPECT_EQ (session.token, "plain-a");
    EXPECT_EQ (session.refreshToken, "plain-r");
    EXPECT_FALSE (session.autoSyncEnabled);
    EXPECT_FALSE (session.isLoggedIn());

    const auto text = getTokenDataFile().loadFileAsString();
    EXPECT_FALSE (text.contains ("plain-a"));
    EXPECT_FALSE (text.contains ("plain-r"));
    // The members keep their places, the unknown one included, and only tokensProtected is added
    // at the end.
    EXPECT_EQ (keysOf (juce::JSON::parse (text)).joinIntoString (","),
        "token,refreshToken,expirationTime,refreshTokenExpirationTime,userFullName,autoSyncEnabled,termsAccepted,extra,tokensProtected");
    EXPECT_EQ (modeOf (getTokenDataFile()), 0600);

    // This load starts from the sealed form, so it proves that the rewritten tokens can be opened
    // again.
    LoginUtilities again;
    EXPECT_TRUE (again.loadTokenData());
    EXPECT_EQ (again.token, "plain-a");
}

TEST_F (TokenFile, DamagedFilesLoadAsNoSessionAndStayUntouched)
{
    const struct
    {
        const char* name;
        std::function<void()> prepare;
        // The value expected after a load that started from false. A damaged file leaves it false,
        // whereas a folder at the path gives true, just as a missing file does.
        bool termsAccepted;
    } cases[] = {
        { "array", []
            { writeFile ("[{\"token\": \"abc\"}]"); },
            false },
        { "garbage", []
            { writeFile ("token=abc\x01\x02"); },
            false },
        { "truncated", []
            { writeFile ("{\"token\": \"abc\", \"expirationTime\": 99999999999"); },
            false },
        { "a folder", []
            { getTokenDataFile().createDirectory(); },
            true },
        { "no file", [] {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        getTokenDataFile().deleteRecursively();
        c.prepare();
        // Taken after the case has prepared its file, so a load that repaired, reset or created
        // anything would show as a difference.
        const auto before = fileBytes (getTokenDataFile());

        LoginUtilities session;
        session.termsAccepted = false;
        EXPECT_FALSE (session.loadTokenData());
        EXPECT_FALSE (session.isLoggedIn());
        EXPECT_TRUE (session.token.isEmpty());
        EXPECT_EQ (session.termsAccepted, c.termsAccepted);
        EXPECT_EQ (fileBytes (getTokenDataFile()), before);
        EXPECT_FALSE (hasUnexpiredStoredToken());
    }
    // The count covers the whole table, since nothing clears it between the cases.
    EXPECT_EQ (server.getNumRequests(), 0);
}

// Guards against a pipe in place of the token file or of its key blocking the message thread for
// ever (a read of a pipe waits for a writer).
TEST_F (TokenFile, APipeInPlaceOfTheFileOrItsKeyNeverBlocks)
{
    const auto file = getTokenDataFile();
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    const auto fileReadReturned = finishesWithoutBlocking ([]
        {
            LoginUtilities session;
            EXPECT_FALSE (session.loadTokenData());
            EXPECT_FALSE (hasUnexpiredStoredToken()); },
        file);
    EXPECT_TRUE (fileReadReturned);

    // The second half needs a regular token file and a real key. The save below makes both, and
    // then only the key is swapped for a pipe, so a hang there can come from reading the key
    // alone.
    ASSERT_TRUE (file.deleteFile());
    LoginUtilities writer;
    writer.token = "a1";
    writer.expirationTime = juce::Time::currentTimeMillis() + day;
    ASSERT_TRUE (writer.saveTokenData ({}, {}));
    const auto keyFile = file.getSiblingFile (UserDataProtection::keyFileName);
    ASSERT_TRUE (keyFile.deleteFile());
    ASSERT_EQ (::mkfifo (keyFile.getFullPathName().toRawUTF8(), 0600), 0);

    const auto keyReadReturned = finishesWithoutBlocking ([]
        {
            LoginUtilities session;
            EXPECT_FALSE (session.loadTokenData());
            EXPECT_TRUE (session.token.isEmpty());
            session.token = "a2";
            EXPECT_FALSE (session.saveTokenData ({}, {})) << "no key, no storing"; },
        keyFile);
    EXPECT_TRUE (keyReadReturned);
}

TEST_F (TokenFile, ForeignOrDamagedProtectedTokensLoadAsEmpty)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    LoginUtilities session;
    session.token = "a1";
    session.expirationTime = clock.now() + day;
    session.refreshToken = "r1";
    session.refreshTokenExpirationTime = clock.now() + 2 * day;
    ASSERT_TRUE (session.saveTokenData ({}, {}));

    // Another user's (or machine's) key cannot open them.
    const auto keyFile = getTokenDataFile().getSiblingFile (UserDataProtection::keyFileName);
    ASSERT_TRUE (keyFile.deleteFile());
    LoginUtilities foreign;
    EXPECT_FALSE (foreign.loadTokenData());
    EXPECT_TRUE (foreign.token.isEmpty());
    EXPECT_TRUE (foreign.refreshToken.isEmpty());

    // A damaged access token costs the access token only: the session can still be renewed.
    ASSERT_TRUE (session.saveTokenData ({}, {}));
    // The save above had to work without the deleted key file; session still held both tokens in
    // memory, so they could be sealed afresh. The file is therefore sound until the next lines
    // damage it.
    auto object = *readTokenDataObject();
    auto sealed = object["token"].toString();
    // Swaps four characters and keeps the length, so only the content is wrong. If they happen to
    // be AAAA already, BBBB is used, so that the text surely changes. The object is shared by
    // reference, so object itself carries the new value.
    object.getDynamicObject()->setProperty ("token", sealed.replaceSection (10, 4, sealed.substring (10, 14) == "AAAA" ? "BBBB" : "AAAA"));
    ASSERT_TRUE (getTokenDataFile().replaceWithText (juce::JSON::toString (object)));
    LoginUtilities damaged;
    // True although no access token came back: the refresh token opens and has two days left.
    EXPECT_TRUE (damaged.loadTokenData());
    EXPECT_TRUE (damaged.token.isEmpty());
    EXPECT_EQ (damaged.refreshToken, "r1");
    EXPECT_FALSE (damaged.isLoggedIn());
}

TEST_F (TokenFile, WithoutProtectionNothingIsStored)
{
    LoginUtilities session;
    session.token = "secret-a";
    session.refreshToken = "secret-r";
    session.saveTokenData ({}, {});
    // Sealed while the key was still readable; the failing save further down must leave exactly
    // these bytes in place.
    const auto before = fileBytes (getTokenDataFile());

    // A key that cannot be read: a folder in its place.
    const auto keyFile = getTokenDataFile().getSiblingFile (UserDataProtection::keyFileName);
    ASSERT_TRUE (keyFile.deleteFile());
    ASSERT_TRUE (keyFile.createDirectory());

    session.token = "secret-b";
    EXPECT_FALSE (session.saveTokenData ({}, {}));
    EXPECT_EQ (fileBytes (getTokenDataFile()), before);
    EXPECT_EQ (session.token, "secret-b") << "kept in memory";
    EXPECT_FALSE (getTokenDataFile().loadFileAsString().contains ("secret-b"));

    // Nor does a load migrate plain tokens into the clear again.
    writeFile ("{\"token\": \"plain-a\", \"termsAccepted\": false}");
    // The folder still stands in for the key. In LoadRules an unaccepted termsAccepted makes a
    // load rewrite the file; here even that must not happen, as it would store the plain token
    // again.
    const auto plainBefore = fileBytes (getTokenDataFile());
    LoginUtilities reader;
    reader.loadTokenData();
    EXPECT_EQ (reader.token, "plain-a");
    EXPECT_EQ (fileBytes (getTokenDataFile()), plainBefore);
}

TEST_F (TokenFile, LoadRules)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    const auto refreshJwt = jwtExpiringAt (clock.now() + 5 * day);

    // Terms not accepted: fixed in the session and in the file, everything else kept.
    writeFile ("{\"userEmailAddress\": \"u@example.com\", \"termsAccepted\": false, \"walkthroughCompleted\": true}");
    LoginUtilities terms;
    // Starts as false, so that true afterwards can only come from the load.
    terms.termsAccepted = false;
    EXPECT_FALSE (terms.loadTokenData());
    EXPECT_TRUE (terms.termsAccepted);
    EXPECT_TRUE (terms.walkthroughCompleted);
    EXPECT_EQ (stored ("termsAccepted"), "1");
    EXPECT_EQ (stored ("userEmailAddress"), "u@example.com");

    // The refresh token's own expiry wins over the stored time; a token without a stored expiry
    // counts as expired.
    LoginUtilities writer;
    writer.token = "a1";
    writer.refreshToken = refreshJwt;
    writer.expirationTime = 1;
    writer.refreshTokenExpirationTime = 1;
    ASSERT_TRUE (writer.saveTokenData ({}, {}));
    auto object = *readTokenDataObject();
    // A save fills in a missing expiry, so the gaps are made by hand afterwards: no access expiry
    // at all, and 0 for the refresh token.
    object.getDynamicObject()->removeProperty ("expirationTime");
    object.getDynamicObject()->setProperty ("refreshTokenExpirationTime", 0);
    ASSERT_TRUE (writeTokenDataObject (object));

    LoginUtilities refreshable;
    EXPECT_TRUE (refreshable.loadTokenData());
    EXPECT_TRUE (refreshable.isTokenExpired());
    // The expiry inside the token counts whole seconds, so the milliseconds are lost. Integer
    // division does the same here: 1,700,000,123,456 becomes 1,700,000,123,000.
    EXPECT_EQ (refreshable.refreshTokenExpirationTime, (clock.now() + 5 * day) / 1000 * 1000);
    EXPECT_FALSE (refreshable.isLoggedIn());

    // Local sync mode: signed in without asking the service and without the refresh timer.
    LoginUtilities local;
    local.token = "a2";
    local.expirationTime = clock.now() + day;
    // The mode travels in the file: loaded is never given it and has to take it from there.
    local.cloudSyncMode = false;
    ASSERT_TRUE (local.saveTokenData ({}, {}));
    LoginUtilities loaded;
    EXPECT_TRUE (loaded.loadTokenData());
    EXPECT_TRUE (loaded.isLoggedIn());
    EXPECT_FALSE (loaded.isRefreshTimerRunning());
    // Gives a request started by mistake 200 ms to show up; without the wait the count could be 0
    // merely because nothing had run yet.
    pump (200);
    EXPECT_EQ (server.getNumRequests(), 0);
}

TEST_F (TokenFile, CloudSessionsAreValidatedInTheBackgroundAfterLoading)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    LoginUtilities writer;
    writer.token = "a1";
    writer.expirationTime = clock.now() + 3600000;
    ASSERT_TRUE (writer.saveTokenData ({}, {}));

    server.setReply ("api/v1/profile/", Reply::json (401, "{\"detail\": \"Token revoked\"}"));
    LoginUtilities session;
    EXPECT_TRUE (session.loadTokenData());
    // The stored session counts at once, before the service has been heard; its refusal is only
    // awaited below.
    EXPECT_TRUE (session.isLoggedIn());
    ASSERT_TRUE (pumpUntil ([&session]
        { return ! session.isLoggedIn(); }))
        << "the service's refusal signs out";
    EXPECT_EQ (server.getRequests().back().header ("Authorization"), "Bearer a1");
}

TEST_F (TokenFile, AutoSyncSurvivesOnlyWhileTheFileHoldsIt)
{
    writeFile ("{\"autoSyncEnabled\": false}");
    LoginUtilities session;
    // The result is not checked, as a file without tokens holds no session. The load is needed for
    // the session to meet the stored member.
    session.loadTokenData();
    session.token = "a";
    ASSERT_TRUE (session.saveTokenData ({}, {}));
    EXPECT_TRUE (keysOf (*readTokenDataObject()).contains ("autoSyncEnabled"));
    EXPECT_EQ (stored ("autoSyncEnabled"), "0");

    ASSERT_TRUE (session.signOutAndResetTokenFile());
    // The sign-out has dropped the member from the file, so this save finds nothing to carry over.
    // A session that remembered it by itself would write it back here.
    ASSERT_TRUE (session.saveTokenData ({}, {}));
    EXPECT_FALSE (keysOf (*readTokenDataObject()).contains ("autoSyncEnabled"));
}

TEST_F (TokenFile, SignOutLeavesOnlyTheSyncMode)
{
    ScopedAccountClock clock (juce::Time::currentTimeMillis());
    LoginUtilities session;
    signIn (session, "a1", clock.now() + day, "r1", clock.now() + 2 * day);
    ASSERT_TRUE (session.saveTokenData ("Ana", "ana@example.com"));
    // Filled beforehand, so that the empty text checked after the sign-out is due to the sign-out.
    setCachedAccountText ("a1");

    EXPECT_TRUE (session.signOutAndResetTokenFile());
    // Comparing the whole text proves that tokens, expiries, name and address are all gone, with
    // no need to search for each.
    EXPECT_EQ (getTokenDataFile().loadFileAsString(), "{\r\n  \"cloudSyncMode\": true\r\n}");
    EXPECT_EQ (modeOf (getTokenDataFile()), 0600);
    EXPECT_TRUE (session.isTokenExpired());
    EXPECT_FALSE (session.isLoggedIn());
    EXPECT_TRUE (getCachedAccountText().isEmpty());

    LoginUtilities reader;
    EXPECT_FALSE (reader.loadTokenData());
    EXPECT_TRUE (reader.cloudSyncMode);
    EXPECT_TRUE (reader.token.isEmpty());
}

TEST (UserDataProtection, SealsForThisKeyOnly)
{
    TempFolder temp;
    const UserDataProtection mine (temp.folder.getChildFile ("mine"));
    const UserDataProtection other (temp.folder.getChildFile ("other"));
    const juce::MemoryBlock secret ("token-123", 9);

    EXPECT_FALSE (mine.unprotect (secret).has_value()) << "no key yet: nothing unprotects";
    const auto sealed = mine.protect (secret);
    ASSERT_TRUE (sealed.has_value());
    EXPECT_EQ (modeOf (temp.folder.getChildFile ("mine").getChildFile (UserDataProtection::keyFileName)), 0600);
    EXPECT_EQ (mine.unprotect (*sealed).value_or (juce::MemoryBlock()), secret);
    EXPECT_NE (*mine.protect (secret), *sealed) << "a fresh nonce each time";

    // Gives other a key of its own; without one the refusal below would only repeat the case of a
    // missing key.
    ASSERT_TRUE (other.protect (secret).has_value());
    EXPECT_FALSE (other.unprotect (*sealed).has_value());

    auto tampered = *sealed;
    // Flips a single bit of the last byte, so even the smallest change has to be noticed.
    static_cast<char*> (tampered.getData())[tampered.getSize() - 1] ^= 1;
    EXPECT_FALSE (mine.unprotect (tampered).has_value());
    EXPECT_FALSE (mine.unprotect (juce::MemoryBlock ("x", 1)).has_value());
}

// Guards against the first protection of two programs at once failing in one of them: the loser of
// the race to make the key (or its folder) must take the winner's key.
TEST (UserDataProtection, ProgramsMakingTheKeyAtOnceAllGetTheSameOne)
{
    // A race may not show in a single try, so it is run 20 times, each time in a fresh folder
    // where neither the key nor its parent folders exist.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        TempFolder temp;
        const auto folder = temp.folder.getChildFile ("product").getChildFile ("data");
        constexpr int programs = 8;
        // Each thread writes only its own element and the vector is not resized meanwhile, so no
        // lock is needed.
        std::vector<std::optional<juce::MemoryBlock>> sealed (programs);
        std::vector<std::thread> threads;
        for (int i = 0; i < programs; ++i)
            threads.emplace_back ([&sealed, &folder, i]
                { sealed[(size_t) i] = UserDataProtection (folder).protect (juce::MemoryBlock ("secret", 6)); });
        for (auto& thread : threads)
            thread.join();

        // Opens all eight results with the one key left on disk. A thread that had sealed with a
        // key of its own, since overwritten, would fail here.
        const UserDataProtection reader (folder);
        for (const auto& blob : sealed)
        {
            ASSERT_TRUE (blob.has_value());
            EXPECT_TRUE (reader.unprotect (*blob).has_value());
        }
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "one key and no temporary file";
    }
}
