/*
 * Tests the update download at three levels: the pure rules for addresses and file names, the
 * transfer run directly, and the transfer started from the dialog. A local HTTP server plays the
 * update service, with replies written by hand so that lengths, redirects and pauses can be set as
 * a case needs. A gate shared between test and reply stops a body half-way, which gives the dialog
 * tests a steady moment to look at a running transfer. After a transfer the tests compare the
 * outcome with the download folder, where a failed or cancelled one must leave nothing behind.
 */
#include "UpdateTestSupport.h"

#include "ui/settings/UpdateDialog.h"
#include "ui/settings/UpdateDownload.h"
#include "ui/settings/UpdateDownloadRules.h"

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

using namespace UpdateTest;
using Outcome = UpdateDownload::Outcome;

namespace
{
/** Holds a reply half-way until released (or for at most ten seconds). */
struct Gate
{
    // The flag is set under the lock so that a waiter cannot miss it between its check and its
    // sleep. The gate is not shut again, so a later wait() returns at once.
    void release()
    {
        const std::lock_guard<std::mutex> l (lock);
        open = true;
        woken.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> l (lock);
        // The predicate covers a release that came before the wait, as well as spurious wake-ups.
        // The time limit keeps a test that fails before release() from blocking the reply for
        // good.
        woken.wait_for (l, std::chrono::seconds (10), [this]
            { return open; });
    }

    std::mutex lock;
    std::condition_variable woken;
    bool open = false;
};

// Repeatable bytes that do not simply repeat every 256: byte 0 is 0, while byte 256 is (1792 + 1)
// & 0xff = 1. A lost or swapped block therefore shows in a comparison. A longer result starts with
// the same bytes as a shorter one.
juce::MemoryBlock someBytes (size_t size)
{
    juce::MemoryBlock bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char> ((i * 7 + i / 251) & 0xff);
    return bytes;
}

/** A 200 answer with these bytes, written by hand: with or without Content-Length, optionally
    pausing half-way at a gate. */
LocalHttpServer::Reply bytesReply (const juce::MemoryBlock& body, juce::StringArray headers = {}, bool announceLength = true,
    std::shared_ptr<Gate> gate = nullptr, int status = 200)
{
    // The writer runs when a request arrives, after this function has returned, so it captures by
    // value. Holding the gate as a shared pointer keeps it alive even if the test has already let
    // go of it.
    return LocalHttpServer::Reply::written ([body, headers, announceLength, gate, status] (const LocalHttpServer::Reply::Send& send)
        {
            // The first header line is one the framework's reader may drop: never one we look at.
            juce::String head = "HTTP/1.1 " + juce::String (status) + " X\r\nServer: test\r\n";
            for (const auto& line : headers)
                head << line << "\r\n";
            // Without a length the client learns the end of the body from the closing connection
            // alone, so a size check then has to rest on what the request expects.
            if (announceLength)
                head << "Content-Length: " << (juce::int64) body.getSize() << "\r\n";
            head << "Connection: close\r\n\r\n";
            if (! send (head.toRawUTF8(), head.getNumBytesAsUTF8()))
                return;
            // The second part is the size less this half, so an odd size loses nothing: 2001 is
            // sent as 1000 and 1001.
            const auto half = body.getSize() / 2;
            if (! send (body.getData(), half))
                return;
            if (gate != nullptr)
                gate->wait();
            send (static_cast<const char*> (body.getData()) + half, body.getSize() - half); });
}

LocalHttpServer::Reply redirectTo (const juce::String& location)
{
    return { 302, { "Location: " + location }, {} };
}

// Names everything below the folder, hidden entries included: the first search leaves those out
// and the second adds names that start with a dot. A leftover part file therefore shows up even if
// it is hidden. Sorting makes two listings comparable.
juce::StringArray listing (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true))
        names.add (f.getRelativePathFrom (folder));
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, ".*"))
        names.addIfNotAlreadyThere (f.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

// One execute bit for owner, group or others is enough. A file that cannot be examined counts as
// not executable, so callers check first that the file was saved.
bool isExecutable (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

class UpdateDownloadTest : public UpdateFixture
{
protected:
    // The hash is taken from the bytes the test expects, which need not be those the server sends.
    // A size of -1 leaves the size undeclared. The local server is also set as the update base,
    // which is what makes its loopback address permitted.
    UpdateDownload::Request requestFor (const juce::String& path, const juce::MemoryBlock& expected, juce::int64 size = -1)
    {
        UpdateDownload::Request request;
        request.address = server.baseAddress() + path;
        request.expectedSha256 = sha256Hex (expected);
        request.expectedSize = size;
        request.folder = downloads.folder;
        request.updateBase = server.baseAddress();
        return request;
    }

    // Runs the transfer to its end and returns the result directly, so these tests need neither a
    // dialog nor a message loop.
    UpdateDownload::Result run (const UpdateDownload::Request& request)
    {
        UpdateDownload download (request);
        return download.runNow();
    }
};

TEST (UpdateDownloadRules, OnlyHttpsToTheServiceHostOrItsLoopbackTestBase)
{
    struct Case
    {
        const char* address;
        const char* base;
        bool permitted;
    };
    const Case cases[] = {
        { "https://account.korvane.com/files/a.tar.gz", "https://account.korvane.com/", true },
        { "HTTPS://Account.Korvane.com:443/a", "https://account.korvane.com/", true },
        { "http://account.korvane.com/a", "https://account.korvane.com/", false },
        { "https://evil.example/a", "https://account.korvane.com/", false },
        { "https://account.korvane.com.evil.example/a", "https://account.korvane.com/", false },
        { "https://account.korvane.com@evil.example/a", "https://account.korvane.com/", false },
        { "https://account.korvane.com:8443/a", "https://account.korvane.com/", false },
        { "https://account.korvane.com/a b", "https://account.korvane.com/", false },
        { "https://account.korvane.com/a\nb", "https://account.korvane.com/", false },
        { "file:///etc/passwd", "https://account.korvane.com/", false },
        { "javascript:alert(1)", "https://account.korvane.com/", false },
        { "http://127.0.0.1:8080/a", "http://127.0.0.1:8080/", true },
        { "http://127.0.0.1:8081/a", "http://127.0.0.1:8080/", false },
        { "http://example.com/a", "http://example.com/", false },
        { "", "https://account.korvane.com/", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateDownloadRules::isPermittedAddress (c.address, c.base), c.permitted) << c.address << " under " << c.base;
}

TEST (UpdateDownloadRules, FileNamesComeFromTheServerButStayPlainNames)
{
    struct Case
    {
        const char* disposition;
        const char* finalAddress;
        const char* startAddress;
        const char* name;
    };
    // The encoded filename* wins over filename, and both win over the addresses. Without a header
    // the last part of the final address is used if it has an extension, then that of the start
    // address, then "download.bin". Folder parts and leading dots are cut off, so
    // "../../../.bashrc" becomes "bashrc", and reserved or control characters turn into
    // underscores, so a CR and LF give two.
    const Case cases[] = {
        { "attachment; filename=\"Korvane Setup.tar.gz\"", "https://h/x", "https://h/y", "Korvane Setup.tar.gz" },
        { "attachment; filename=\"a b.zip\"; filename*=UTF-8''Korvane%20Limiter.zip", "https://h/x", "https://h/y", "Korvane Limiter.zip" },
        { "attachment; FILENAME=plain.bin", "https://h/x", "https://h/y", "plain.bin" },
        { "", "https://h/dl/Korvane%20Limiter-2.0.tar.gz?token=1", "https://h/y", "Korvane Limiter-2.0.tar.gz" },
        { "", "https://h/dl/latest", "https://h/files/start.deb", "start.deb" },
        { "", "https://h/dl/latest", "https://h/also/latest", "download.bin" },
        { "attachment; filename=\"../../../.bashrc\"", "https://h/x", "https://h/y", "bashrc" },
        { "attachment; filename=\"C:\\\\Windows\\\\evil.exe\"", "https://h/x", "https://h/y", "evil.exe" },
        { "attachment; filename=\"a<b>c:d|e?f*g\"", "https://h/x", "https://h/y", "a_b_c_d_e_f_g" },
        { "attachment; filename=\"..\"", "https://h/x", "https://h/y", "download.bin" },
        { "attachment; filename*=UTF-8''..%2F..%2Fescape.sh", "https://h/x", "https://h/y", "escape.sh" },
        { "attachment; filename=\"line\r\nbreak\"", "https://h/x", "https://h/y", "line__break" },
    };
    for (const auto& c : cases)
    {
        juce::StringPairArray headers;
        // An empty entry in the table means that the reply has no such header, not that it has an
        // empty one.
        if (juce::String (c.disposition).isNotEmpty())
            headers.set ("content-disposition", c.disposition);
        EXPECT_EQ (UpdateDownloadRules::chooseFileName (headers, c.finalAddress, c.startAddress), juce::String (c.name)) << c.disposition;
    }

    // The number goes before the last extension, so "Setup.tar.gz" is split at ".gz".
    EXPECT_EQ (UpdateDownloadRules::numberedName ("Setup.tar.gz", 2), "Setup.tar_(2).gz");
    EXPECT_EQ (UpdateDownloadRules::numberedName ("README", 1), "README_(1)");
    // A plain relative target replaces the last path part and drops the query, a leading slash
    // replaces the whole path, and a double slash keeps just the scheme.
    EXPECT_EQ (UpdateDownloadRules::resolveLocation ("http://h:1/a/b?q", "c"), "http://h:1/a/c");
    EXPECT_EQ (UpdateDownloadRules::resolveLocation ("http://h:1/a/b", "/d"), "http://h:1/d");
    EXPECT_EQ (UpdateDownloadRules::resolveLocation ("https://h/a", "//o/e"), "https://o/e");
}

TEST_F (UpdateDownloadTest, SavesTheExactBytesUnderTheServersNameWithoutExecuteBits)
{
    const auto body = someBytes (300000);
    server.setReply ("files/get", bytesReply (body, { "Content-Disposition: attachment; filename=\"Korvane Limiter.tar.gz\"" }));

    const auto result = run (requestFor ("files/get", body, (juce::int64) body.getSize()));
    ASSERT_EQ (result.outcome, Outcome::saved) << UpdateDownload::describe (result.outcome);
    EXPECT_EQ (result.savedFile, downloads.folder.getChildFile ("Korvane Limiter.tar.gz"));
    EXPECT_TRUE (contentOf (result.savedFile) == body);
    EXPECT_FALSE (isExecutable (result.savedFile));
    // The complete listing, not just the saved file, shows that no temporary file stays behind.
    EXPECT_EQ (listing (downloads.folder), juce::StringArray ("Korvane Limiter.tar.gz"));
}

TEST_F (UpdateDownloadTest, TakenNamesAreNumberedAndNothingIsReplaced)
{
    const auto body = someBytes (1000);
    server.setReply ("files/update.zip", bytesReply (body));
    downloads.folder.getChildFile ("update.zip").replaceWithText ("mine");
    // A folder takes a name just as a file does, so the search for a free one has to go on to (2).
    downloads.folder.getChildFile ("update_(1).zip").createDirectory();

    const auto result = run (requestFor ("files/update.zip", body));
    ASSERT_EQ (result.outcome, Outcome::saved);
    EXPECT_EQ (result.savedFile.getFileName(), "update_(2).zip");
    EXPECT_EQ (downloads.folder.getChildFile ("update.zip").loadFileAsString(), "mine");
    EXPECT_TRUE (contentOf (result.savedFile) == body);
}

TEST_F (UpdateDownloadTest, RedirectsWithinTheServiceAreFollowedHopByHop)
{
    const auto body = someBytes (5000);
    // One hop is a bare path and the next a full address, so both forms of Location are covered.
    // Three requests in all prove that no hop was skipped, and the saved name comes from the last
    // address.
    server.setReply ("start", redirectTo ("/middle/"));
    server.setReply ("middle/", redirectTo (server.baseAddress() + "final/pkg.deb"));
    server.setReply ("final/pkg.deb", bytesReply (body));

    const auto result = run (requestFor ("start", body));
    ASSERT_EQ (result.outcome, Outcome::saved) << UpdateDownload::describe (result.outcome);
    EXPECT_EQ (result.savedFile.getFileName(), "pkg.deb");
    EXPECT_EQ (server.getNumRequests(), 3);
}

TEST_F (UpdateDownloadTest, EveryFaultEndsWithItsOutcomeAndTheFolderUnchanged)
{
    const auto body = someBytes (20000);
    downloads.folder.getChildFile ("keep.txt").replaceWithText ("kept");
    const auto before = listing (downloads.folder);

    // A second server on the same loopback host differs in its port alone, so a check of the host
    // name by itself would let it through.
    LocalHttpServer other;
    other.setReply ("x.tar.gz", bytesReply (body));

    auto wrongHash = requestFor ("ok.tar.gz", body);
    wrongHash.expectedSha256 = sha256Hex (someBytes (10));
    auto noHash = requestFor ("ok.tar.gz", body);
    noHash.expectedSha256 = {};
    auto foreign = requestFor ("ok.tar.gz", body);
    foreign.address = other.baseAddress() + "x.tar.gz";

    struct Case
    {
        const char* name;
        LocalHttpServer::Reply reply;
        UpdateDownload::Request request;
        Outcome outcome;
    };
    // The size cases differ in who states the size. In the first the reply announces 20000 and
    // sends 10000; in the second the reply announces nothing and the request expects 20000. Next,
    // 20000 bytes arrive where the request allows 100, and last the announced 20000 contradicts
    // the expected 19999. The redirect that points to itself has to end as a refusal and not run
    // on.
    const Case cases[] = {
        { "bad hash", bytesReply (body), wrongHash, Outcome::badHash },
        { "no hash", bytesReply (body), noHash, Outcome::noHash },
        { "short body", bytesReply (someBytes (10000), { "Content-Length: 20000" }, false), requestFor ("ok.tar.gz", body), Outcome::badSize },
        { "short body, size from the reply", bytesReply (someBytes (10000), {}, false), requestFor ("ok.tar.gz", body, 20000), Outcome::badSize },
        { "longer than declared", bytesReply (body, {}, false), requestFor ("ok.tar.gz", body, 100), Outcome::badSize },
        { "announced size differs", bytesReply (body), requestFor ("ok.tar.gz", body, 19999), Outcome::badSize },
        { "server error", bytesReply (body, {}, true, nullptr, 500), requestFor ("ok.tar.gz", body), Outcome::badStatus },
        { "redirect to plain http elsewhere", redirectTo ("http://example.com/x.tar.gz"), requestFor ("ok.tar.gz", body), Outcome::refusedAddress },
        { "redirect to another port", redirectTo (other.baseAddress() + "x.tar.gz"), requestFor ("ok.tar.gz", body), Outcome::refusedAddress },
        { "redirect to https elsewhere", redirectTo ("https://evil.example/x"), requestFor ("ok.tar.gz", body), Outcome::refusedAddress },
        { "foreign start address", bytesReply (body), foreign, Outcome::refusedAddress },
        { "redirect loop", redirectTo ("/ok.tar.gz"), requestFor ("ok.tar.gz", body), Outcome::refusedAddress },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one path, so the reply is exchanged before each run.
        server.setReply ("ok.tar.gz", c.reply);
        const auto result = run (c.request);
        EXPECT_EQ (result.outcome, c.outcome) << UpdateDownload::describe (result.outcome);
        EXPECT_EQ (result.savedFile, juce::File());
        EXPECT_EQ (listing (downloads.folder), before);
    }
    EXPECT_EQ (other.getNumRequests(), 0) << "nothing is fetched from a refused address";

    // With the server gone the connection itself fails, which has to be told apart from a bad
    // answer.
    server.stop();
    const auto unreachable = run (requestFor ("ok.tar.gz", body));
    EXPECT_EQ (unreachable.outcome, Outcome::unreachable);
    EXPECT_EQ (listing (downloads.folder), before);
}

//==============================================================================
class UpdateDownloadDialogTest : public UpdateDownloadTest
{
protected:
    // Fills the Linux fields of the version data, so the dialog tests take the path of that
    // platform. The counters tell a dialog that closed after a finished download from one the user
    // dismissed. Showing another dialog destroys the previous one.
    UpdateDialog& show (const juce::String& path, const juce::MemoryBlock& expected, juce::int64 size = -1)
    {
        VersionCheckService::VersionInfo info;
        info.currentVersion = "9.0.0";
        info.valid = true;
        info.downloadLinux = server.baseAddress() + path;
        info.downloadLinuxSha256 = sha256Hex (expected);
        info.downloadLinuxSize = size;
        dialog = std::make_unique<UpdateDialog> (info, false);
        dialog->onClose = [this]
        { ++closes; };
        dialog->onDismiss = [this]
        { ++dismissals; };
        parent.addAndMakeVisible (*dialog);
        dialog->positionInParent();
        return *dialog;
    }

    // The dialog goes first: its destructor cancels a running transfer and joins the thread, and
    // that thread still uses the server and the folder of the base fixture.
    void TearDown() override
    {
        dialog.reset();
        UpdateDownloadTest::TearDown();
    }

    // Waits for an outcome, which a cancelled download does not have. The 15 seconds are longer
    // than the ten a gate holds, so a reply that was never released can still run to its end.
    bool ended()
    {
        return pumpUntil ([this]
            { return dialog->getLastOutcome().has_value(); },
            15000);
    }

    static juce::String text (const char* key) { return LocaleManager::getInstance().getText (key); }

    std::unique_ptr<UpdateDialog> dialog;
    int closes = 0, dismissals = 0;
};

TEST_F (UpdateDownloadDialogTest, ShowsThePercentageThenTheFolderAndClosesAfterADelay)
{
    // Eight whole read chunks: the half-way pause falls on a chunk boundary.
    const auto body = someBytes (8 * UpdateDownload::chunkBytes);
    auto gate = std::make_shared<Gate>();
    server.setReply ("pkg.tar.gz", bytesReply (body, {}, true, gate));
    auto& d = show ("pkg.tar.gz", body);

    d.getDownloadButton().triggerClick();
    // Four of eight chunks have arrived when the gate stops the reply, so the display rests at 50%
    // and the checks that follow do not race the transfer.
    ASSERT_TRUE (pumpUntil ([&]
        { return d.getStatusLabel().getText() == text ("update_downloading") + " 50%"; },
        15000))
        << d.getStatusLabel().getText();
    EXPECT_TRUE (d.isDownloading());
    EXPECT_FALSE (d.getDownloadButton().isEnabled());
    EXPECT_TRUE (d.getProgressBar().isVisible());
    WidgetTest::savePng (WidgetTest::snapshot (host), "update_dialog_downloading", "settings");

    gate->release();
    ASSERT_TRUE (ended());
    EXPECT_EQ (*d.getLastOutcome(), Outcome::saved);
    EXPECT_EQ (d.getStatusLabel().getText(), text ("update_download_complete"));
    EXPECT_EQ (d.getDownloadButton().getButtonText(), text ("update_download_complete"));
    EXPECT_DOUBLE_EQ (d.getProgress(), 1.0);
    // The saved file itself is not opened; the one launch request is for the folder that holds it.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].kind, ExternalLauncher::Request::Kind::folder);
    EXPECT_EQ (requests[0].target, downloads.folder.getFullPathName());
    EXPECT_TRUE (contentOf (downloads.folder.getChildFile ("pkg.tar.gz")) == body);

    ASSERT_TRUE (pumpUntil ([this]
        { return closes == 1; },
        10000));
    // Closing takes the dialog out of its parent but does not delete it. The fixture still owns
    // it, so the reference stays valid here.
    EXPECT_EQ (d.getParentComponent(), nullptr);
}

TEST_F (UpdateDownloadDialogTest, UnknownSizeRunsIndeterminate)
{
    const auto body = someBytes (100000);
    auto gate = std::make_shared<Gate>();
    server.setReply ("pkg.bin", bytesReply (body, {}, false, gate));
    auto& d = show ("pkg.bin", body);

    d.getDownloadButton().triggerClick();
    // JUCE's progress bar takes a value below 0 as "length unknown" and shows an endless
    // animation.
    ASSERT_TRUE (pumpUntil ([&]
        { return d.getProgress() < 0.0; },
        15000));
    // Gives the dialog time for further updates, so a percentage added late would be caught by the
    // next check.
    pump (150);
    EXPECT_EQ (d.getStatusLabel().getText(), text ("update_downloading"));
    gate->release();
    ASSERT_TRUE (ended());
    EXPECT_EQ (*d.getLastOutcome(), Outcome::saved);
}

TEST_F (UpdateDownloadDialogTest, DismissCancelsAndDeletingTheDialogStopsTheThread)
{
    // Eight whole read chunks: the half-way pause falls on a chunk boundary.
    const auto body = someBytes (8 * UpdateDownload::chunkBytes);
    auto gate = std::make_shared<Gate>();
    server.setReply ("pkg.tar.gz", bytesReply (body, {}, true, gate));

    {
        auto& d = show ("pkg.tar.gz", body);
        d.getDownloadButton().triggerClick();
        // Waits until half the body has arrived, so the cancel meets a transfer that has already
        // received data.
        ASSERT_TRUE (pumpUntil ([&]
            { return d.getProgress() >= 0.5; },
            15000));
        ASSERT_TRUE (d.getDismissButton()->isEnabled()) << "a running download can be cancelled";
        d.getDismissButton()->triggerClick();
        ASSERT_TRUE (pumpUntil ([this]
            { return dismissals == 1; }));
        EXPECT_FALSE (d.isDownloading());
        EXPECT_FALSE (d.getLastOutcome().has_value());
        // Checked while the gate is still shut, so the part file was removed by the cancel and not
        // by a transfer that ended by itself.
        EXPECT_EQ (listing (downloads.folder), juce::StringArray()) << "the part file goes with the cancel";
    }

    // Deleted mid-transfer: the destructor cancels and joins; nothing is left behind.
    server.setReply ("pkg.tar.gz", bytesReply (body, {}, true, gate));
    auto& d = show ("pkg.tar.gz", body);
    d.getDownloadButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
        { return d.getProgress() >= 0.5; },
        15000));
    dialog.reset();
    EXPECT_EQ (listing (downloads.folder), juce::StringArray());
    // Lets messages posted before the deletion run; they must neither reach the dead dialog nor
    // open the folder.
    pump (100);
    EXPECT_TRUE (requests.empty());
    // Frees replies that may still be waiting, so they do not use up the rest of their ten
    // seconds.
    gate->release();
}

TEST_F (UpdateDownloadDialogTest, FailuresSayFailedAndOnlyServiceAddressesReachTheBrowser)
{
    const auto body = someBytes (2000);

    // One byte more than expected, but no size was declared in the version data, so it is the hash
    // that fails.
    server.setReply ("bad-hash.bin", bytesReply (someBytes (2001)));
    auto& bad = show ("bad-hash.bin", body);
    bad.getDownloadButton().triggerClick();
    ASSERT_TRUE (ended());
    EXPECT_EQ (*bad.getLastOutcome(), Outcome::badHash);
    EXPECT_EQ (bad.getStatusLabel().getText(), text ("update_download_failed"));
    EXPECT_TRUE (requests.empty()) << "a wrong file opens nothing";

    server.setReply ("broken.bin", bytesReply (body, {}, true, nullptr, 500));
    auto& broken = show ("broken.bin", body);
    broken.getDownloadButton().triggerClick();
    ASSERT_TRUE (ended());
    EXPECT_EQ (*broken.getLastOutcome(), Outcome::badStatus);
    // After a server error the dialog hands the same address to the browser. The count of one also
    // confirms that the earlier hash failure added nothing.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].kind, ExternalLauncher::Request::Kind::address);
    EXPECT_EQ (requests[0].target, server.baseAddress() + "broken.bin");
    EXPECT_EQ (listing (downloads.folder), juce::StringArray());
}

TEST_F (UpdateDownloadDialogTest, WithoutAnAddressForThisPlatformTheButtonDoesNothing)
{
    auto& d = show ("x", someBytes (1));
    // Has to be a copy: replacing the dialog below destroys the one that d refers to.
    VersionCheckService::VersionInfo info = d.getInfo();
    info.downloadLinux = {};
    dialog = std::make_unique<UpdateDialog> (info, false);
    parent.addAndMakeVisible (*dialog);
    dialog->getDownloadButton().triggerClick();
    pump (50);
    EXPECT_FALSE (dialog->isDownloading());
    EXPECT_TRUE (dialog->getDownloadButton().isEnabled());
    EXPECT_FALSE (dialog->getProgressBar().isVisible());
    // The button stays enabled after the click, so the absence of any request is what shows that
    // nothing was started.
    EXPECT_EQ (server.getNumRequests(), 0);
}
