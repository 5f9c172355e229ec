#include "UpdateTestSupport.h"

#include "ui/settings/UpdateDialog.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/settings/UpdateDownload.h"
#include "ui/settings/VersionManager.h"

#include <atomic>

using namespace UpdateTest;
using Outcome = UpdateDownload::Outcome;

/*  An update service that answers as a broken or hostile one would: replies as large as the
    client takes, bodies that drip, addresses that try to leave the service. */

namespace
{
juce::StringArray hostileListing (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (f.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

juce::String uiText (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

juce::MemoryBlock bytesOf (size_t size)
{
    juce::MemoryBlock bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char> ((i * 13 + 5) & 0xff);
    return bytes;
}

/** A 200 answer sending the body in full after the given header lines. */
LocalHttpServer::Reply answerWith (const juce::MemoryBlock& body, const juce::StringArray& headers)
{
    return LocalHttpServer::Reply::written ([body, headers] (const LocalHttpServer::Reply::Send& send)
        {
            // The framework's reader may drop the first header line: never one looked at.
            juce::String head = "HTTP/1.1 200 OK\r\nServer: test\r\n";
            for (const auto& line : headers)
                head << line << "\r\n";
            head << "Content-Length: " << (juce::int64) body.getSize() << "\r\nConnection: close\r\n\r\n";
            if (send (head.toRawUTF8(), head.getNumBytesAsUTF8()))
                send (body.getData(), body.getSize()); });
}
} // namespace

class HostileUpdateService : public UpdateFixture
{
protected:
    void TearDown() override
    {
        dialog.reset();
        UpdateFixture::TearDown();
    }

    UpdateDownload::Request requestFor (const juce::String& path, const juce::MemoryBlock& expected)
    {
        UpdateDownload::Request request;
        request.address = server.baseAddress() + path;
        request.expectedSha256 = sha256Hex (expected);
        request.folder = downloads.folder;
        request.updateBase = server.baseAddress();
        return request;
    }

    UpdateDialog& showDialogFor (const juce::String& path, const juce::MemoryBlock& expected, juce::int64 size)
    {
        VersionCheckService::VersionInfo info;
        info.currentVersion = "9.0.0";
        info.valid = true;
        info.downloadLinux = server.baseAddress() + path;
        info.downloadLinuxSha256 = sha256Hex (expected);
        info.downloadLinuxSize = size;
        dialog = std::make_unique<UpdateDialog> (info, false);
        dialog->onDismiss = [this]
        { ++dismissals; };
        parent.addAndMakeVisible (*dialog);
        dialog->positionInParent();
        return *dialog;
    }

    std::unique_ptr<UpdateDialog> dialog;
    int dismissals = 0;
};

// Guards against a reply of the largest size the client takes, with a version text of
// hundreds of thousands of dotted parts, freezing the editor while it is compared.
TEST_F (HostileUpdateService, AVersionOfAHalfMegabyteIsComparedWithoutFreezingTheEditor)
{
    const auto version = juce::String::repeatedString ("1.", 250000) + "1";
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, R"({"current_version":")" + version + R"("})"));

    VersionManager manager;
    juce::StringArray errors;
    manager.onError = [&errors] (const juce::String& text)
    { errors.add (text); };
    manager.checkForUpdatesNow (&parent);
    ASSERT_TRUE (server.waitForRequests (1));

    // The reply comes within the service's time limit (three seconds here). Its handling runs
    // on the message thread in one piece, so only the time it took can tell a freeze: it took
    // minutes when each dotted part was found by walking the text from its start.
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&manager]
        { return manager.getNumChecksInFlight() == 0; },
        60000))
        << "the check's result was never handled";
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 30000u) << "the editor was frozen while the reply was handled";
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    ASSERT_NE (manager.getUpdateDialog(), nullptr) << "1.1.1… is newer than this build";
}

TEST_F (HostileUpdateService, RedirectsOutOfTheServiceAreRefusedWhateverTheirDisguise)
{
    LocalHttpServer other;
    other.setReply ("x", answerWith (bytesOf (10), {}));
    const auto body = bytesOf (1000);
    const auto port = juce::String (server.getPort());
    const auto otherPort = juce::String (other.getPort());

    const juce::String locations[] = {
        "http://127.0.0.1:" + port + "@127.0.0.1:" + otherPort + "/x",
        "http://evil.example@127.0.0.1:" + port + "/pkg",
        "//127.0.0.1:" + otherPort + "/x",
        "http://127.0.0.1:" + otherPort + "\\@127.0.0.1:" + port + "/x",
        "https://127.0.0.1:" + port + "/pkg",
        "http://localhost:" + otherPort + "/x",
        "file:///etc/passwd",
        "http://127.0.0.1:" + port + "/p kg",
    };
    for (const auto& location : locations)
    {
        SCOPED_TRACE (location);
        server.setReply ("start", { 302, { "Location: " + location }, {} });
        server.setReply ("pkg", answerWith (body, {}));
        UpdateDownload download (requestFor ("start", body));
        const auto result = download.runNow();
        EXPECT_EQ (result.outcome, Outcome::refusedAddress) << UpdateDownload::describe (result.outcome);
        EXPECT_EQ (hostileListing (downloads.folder), juce::StringArray());
    }
    EXPECT_EQ (other.getNumRequests(), 0);
}

TEST_F (HostileUpdateService, ContentDispositionNeverPlacesTheFileOutsideTheFolder)
{
    const auto body = bytesOf (2000);
    TempFolder root;
    const auto outside = root.folder;
    const auto inside = outside.getChildFile ("Downloads");
    ASSERT_TRUE (inside.createDirectory());

    struct Case
    {
        juce::String disposition, name;
    };
    const Case cases[] = {
        { "attachment; filename=\"../escaped.tar.gz\"", "escaped.tar.gz" },
        { "attachment; filename=\"" + outside.getFullPathName() + "/abs.tar.gz\"", "abs.tar.gz" },
        { "attachment; filename*=UTF-8''%2E%2E%2F%2E%2E%2Fdeep.tar.gz", "deep.tar.gz" },
        { "attachment; filename=\".profile\"", "profile" },
        { "attachment; filename=\"/\"", "download.bin" },
        { "attachment; filename*=UTF-8''..%5C..%5Cwin.exe", "win.exe" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.disposition);
        server.setReply ("pkg", answerWith (body, { "Content-Disposition: " + c.disposition }));
        auto request = requestFor ("pkg", body);
        request.folder = inside;
        UpdateDownload download (request);
        const auto result = download.runNow();
        ASSERT_EQ (result.outcome, Outcome::saved) << UpdateDownload::describe (result.outcome);
        EXPECT_EQ (result.savedFile.getParentDirectory(), inside);
        EXPECT_EQ (result.savedFile.getFileName(), c.name);
        result.savedFile.deleteFile();
    }
    EXPECT_EQ (hostileListing (outside), juce::StringArray ("Downloads")) << "nothing was written beside the folder";
}

// Guards against a body that arrives a few bytes at a time keeping the cancel from taking
// effect until a whole read chunk has come in.
TEST_F (HostileUpdateService, ADrippingBodyIsCancelledPromptlyAndLeavesNothing)
{
    // A hundred seconds at least to send it all: far more than a cancel may take.
    const auto body = bytesOf (20000);
    std::atomic<int> sent { 0 };
    std::atomic<bool> writerEnded { false };
    server.setReply ("pkg.tar.gz", LocalHttpServer::Reply::written ([&sent, &writerEnded, body] (const LocalHttpServer::Reply::Send& send)
                                       {
            juce::String head = "HTTP/1.1 200 OK\r\nContent-Length: " + juce::String ((juce::int64) body.getSize()) + "\r\nConnection: close\r\n\r\n";
            if (send (head.toRawUTF8(), head.getNumBytesAsUTF8()))
                for (size_t i = 0; i < body.getSize(); ++i)
                {
                    if (! send (static_cast<const char*> (body.getData()) + i, 1))
                        break;
                    ++sent;
                    juce::Thread::sleep (5);
                }
            writerEnded = true; }));

    auto& d = showDialogFor ("pkg.tar.gz", body, (juce::int64) body.getSize());
    d.getDownloadButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&sent]
        { return sent.load() > 200; },
        20000));
    EXPECT_TRUE (d.isDownloading());

    d.getDismissButton()->triggerClick();
    ASSERT_TRUE (pumpUntil ([this]
        { return dismissals == 1; }));
    EXPECT_FALSE (d.isDownloading());
    EXPECT_EQ (hostileListing (downloads.folder), juce::StringArray());
    EXPECT_TRUE (pumpUntil ([&writerEnded]
        { return writerEnded.load(); },
        20000))
        << "the connection was dropped with the cancel";
    EXPECT_LT (sent.load(), (int) body.getSize());
}

// Guards against release notes of the largest size the client takes freezing the editor while
// the dialog lays them out and paints them.
TEST_F (HostileUpdateService, ReleaseNotesOfAMegabyteAreShownWithoutFreezingTheEditor)
{
    juce::StringArray lines;
    for (int i = 0; i < 20000; ++i)
        lines.add ("\"Line " + juce::String (i) + " of notes that say little at all\"");
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, R"({"current_version":"99.0.0","release_notes":{"en":[)" + lines.joinIntoString (",") + "]}}"));

    VersionManager manager;
    manager.checkForUpdatesNow (&parent);
    ASSERT_TRUE (server.waitForRequests (1));

    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&manager]
        { return manager.getNumChecksInFlight() == 0; },
        60000));
    ASSERT_NE (manager.getUpdateDialog(), nullptr);
    EXPECT_TRUE (manager.getUpdateDialog()->areNotesExpanded());
    const auto image = host.createComponentSnapshot (host.getLocalBounds());
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 30000u) << "the editor was frozen while the notes were shown";
    EXPECT_FALSE (image.isNull());
}

TEST_F (HostileUpdateService, AnnouncedSizesBeyondTheCapOrTheReplyAreRefusedBeforeAnyByteIsStored)
{
    const auto body = bytesOf (4096);
    const auto terabyte = juce::int64 (1) << 40;
    const auto hugeHead = [terabyte] (const LocalHttpServer::Reply::Send& send, const juce::MemoryBlock& bytes)
    {
        const juce::String head = "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Length: " + juce::String (terabyte) + "\r\n\r\n";
        if (send (head.toRawUTF8(), head.getNumBytesAsUTF8()))
            send (bytes.getData(), bytes.getSize());
    };
    server.setReply ("pkg", LocalHttpServer::Reply::written ([hugeHead, body] (const LocalHttpServer::Reply::Send& send)
                                { hugeHead (send, body); }));

    // No size in the reply: a terabyte is beyond what is ever taken unannounced.
    {
        UpdateDownload download (requestFor ("pkg", body));
        EXPECT_EQ (download.runNow().outcome, Outcome::badSize);
        EXPECT_EQ (hostileListing (downloads.folder), juce::StringArray());
    }
    // A size in the reply that the server contradicts.
    {
        auto request = requestFor ("pkg", body);
        request.expectedSize = (juce::int64) body.getSize();
        UpdateDownload download (request);
        EXPECT_EQ (download.runNow().outcome, Outcome::badSize);
        EXPECT_EQ (hostileListing (downloads.folder), juce::StringArray());
    }
}

// Guards against a size given in the reply being trusted however large: a terabyte announced
// alike by the reply and the server downloaded until the disk was full, and only the hash
// failed at the end.
TEST_F (HostileUpdateService, ASizeInTheReplyBeyondTheCapIsRefusedBeforeAnyByteIsStored)
{
    const auto terabyte = juce::int64 (1) << 40;
    std::atomic<juce::int64> sent { 0 };
    server.setReply ("pkg.tar.gz", LocalHttpServer::Reply::written ([terabyte, &sent] (const LocalHttpServer::Reply::Send& send)
                                       {
            const juce::String head = "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Length: " + juce::String (terabyte) + "\r\nConnection: close\r\n\r\n";
            if (! send (head.toRawUTF8(), head.getNumBytesAsUTF8()))
                return;
            std::vector<char> chunk (1 << 16, 'x');
            while (sent.load() < terabyte && send (chunk.data(), chunk.size()))
                sent += (juce::int64) chunk.size(); }));

    ASSERT_GT (terabyte, UpdateDownload::maxBytes);
    auto& d = showDialogFor ("pkg.tar.gz", bytesOf (16), terabyte);
    d.getDownloadButton().triggerClick();
    // Stops as soon as anything lands in the folder, so that a failure does not fill the disk.
    ASSERT_TRUE (pumpUntil ([&]
        { return d.getLastOutcome().has_value() || ! hostileListing (downloads.folder).isEmpty(); },
        30000));
    EXPECT_EQ (hostileListing (downloads.folder), juce::StringArray());
    ASSERT_TRUE (d.getLastOutcome().has_value());
    EXPECT_EQ (*d.getLastOutcome(), Outcome::badSize) << UpdateDownload::describe (*d.getLastOutcome());
    EXPECT_EQ (d.getStatusLabel().getText(), uiText ("update_download_failed"));
    EXPECT_FALSE (d.isDownloading());
    EXPECT_EQ (sent.load(), 0) << "the body was fetched although its size was refused";

    // One byte beyond the cap is refused as well.
    auto request = requestFor ("pkg.tar.gz", bytesOf (16));
    request.expectedSize = UpdateDownload::maxBytes + 1;
    UpdateDownload beyond (request);
    EXPECT_EQ (beyond.runNow().outcome, Outcome::badSize);
    EXPECT_EQ (hostileListing (downloads.folder), juce::StringArray());
}
