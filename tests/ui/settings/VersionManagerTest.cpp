/*
 * Drives the version manager from a check request to the dialog it puts on a parent component,
 * with a local server supplying the replies. Each test sets a reply, starts a manual or an
 * automatic check, waits until none is in flight and then looks at the dialogs, the parent's
 * children and the recorded callbacks. The reply must be set before the check starts, since the
 * request goes out in the background. The central distinction is that automatic checks stay silent
 * unless there is an update, while manual ones always have an outcome to show or report. The last
 * test holds a download half finished to show that later checks leave its dialog in place.
 */
#include "UpdateTestSupport.h"

#include "ui/settings/NoUpdateDialog.h"
#include "ui/settings/UpdateDialog.h"
#include "ui/settings/VersionManager.h"

#include <condition_variable>
#include <mutex>

using namespace UpdateTest;

namespace
{
// The version is pasted in without escaping, so it must not contain quotes or backslashes. There
// are no download links in this reply; the download test builds its own.
juce::String replyWithVersion (const juce::String& version)
{
    return R"({"current_version":")" + version + R"(","release_date":"2026-12-01","release_notes":{"en":["Faster meters","New themes"]}})";
}

// Has to stay above the version of the build under test, or the tests that expect an update dialog
// get the up-to-date card. The same number is written out literally in two tests below, so change
// them together.
juce::String newerVersion()
{
    return "99.0.0";
}
} // namespace

// Adds a manager whose error and no-update callbacks are recorded, so a test can tell a silent
// check from one that reported something.
class VersionManagerTest : public UpdateFixture
{
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        manager = std::make_unique<VersionManager>();
        manager->onError = [this] (const juce::String& text)
        { errors.add (text); };
        manager->onNoUpdate = [this]
        { ++noUpdates; };
    }

    void TearDown() override
    {
        // Destroyed here and not left to the fixture's destructor: members go in reverse order of
        // declaration, so errors would be gone before the manager whose callback writes to it. It
        // also goes before the base fixture takes down its own parts.
        manager.reset();
        UpdateFixture::TearDown();
    }

    /** Waits until every queued check has come back. */
    bool settled()
    {
        // On timeout the count has not reached zero, which is why callers wrap this in ASSERT_TRUE
        // instead of carrying on with a half-finished check.
        return pumpUntil ([this]
            { return manager->getNumChecksInFlight() == 0; },
            15000);
    }

    std::unique_ptr<VersionManager> manager;
    juce::StringArray errors;
    // Runs over the whole test and is not reset between loop rounds.
    int noUpdates = 0;
};

TEST_F (VersionManagerTest, NewerVersionOpensTheUpdateDialogWithNotesOpenOnlyForAManualCheck)
{
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion (newerVersion())));

    manager->checkForUpdatesNow (&parent);
    ASSERT_TRUE (settled());
    // A SafePointer turns null when its component is deleted, so the replacement below can be
    // observed without touching a dead dialog.
    juce::Component::SafePointer<UpdateDialog> dialog (manager->getUpdateDialog());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &parent);
    EXPECT_TRUE (dialog->areNotesExpanded());
    EXPECT_EQ (dialog->getHeight(), UpdateDialog::expandedHeight);
    EXPECT_TRUE (dialog->isAlwaysOnTop());

    // Starting automatic checks also runs one straight away, and the server still answers with the
    // newer version.
    manager->startAutomaticVersionChecks (&parent);
    EXPECT_TRUE (manager->areAutomaticChecksRunning());
    ASSERT_TRUE (settled());
    ASSERT_NE (manager->getUpdateDialog(), nullptr);
    EXPECT_EQ (dialog, nullptr) << "a later dialog replaces the earlier one";
    EXPECT_FALSE (manager->getUpdateDialog()->areNotesExpanded());
    EXPECT_EQ (manager->getUpdateDialog()->getHeight(), UpdateDialog::collapsedHeight);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (VersionManagerTest, CurrentOrOlderVersionShowsTheUpToDateCardOnlyWhenAsked)
{
    for (const auto& version : { VersionCheckService::getCurrentVersion(), juce::String ("0.0.1") })
    {
        SCOPED_TRACE (version);
        server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion (version)));

        // The silent check goes first, while the parent is still empty, so a card shown by it
        // could not be mistaken for the manual one's.
        manager->startAutomaticVersionChecks (&parent);
        ASSERT_TRUE (settled());
        EXPECT_EQ (parent.getNumChildComponents(), 0);
        EXPECT_EQ (manager->getNoUpdateDialog(), nullptr);

        manager->checkForUpdatesNow (&parent);
        ASSERT_TRUE (settled());
        auto* card = manager->getNoUpdateDialog();
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->getParentComponent(), &parent);
        // The card is centred on the parent: 310 + 380 / 2 = 500 and 250 + 200 / 2 = 350.
        EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (310, 250, 380, 200));
        EXPECT_TRUE (card->getMessageLabel().getText().endsWith ("\n" + VersionCheckService::getCurrentVersion()));

        // triggerClick is asynchronous, so the card is still there when it returns and messages
        // must be pumped before it closes.
        card->getOkButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([this]
            { return manager->getNoUpdateDialog() == nullptr; }));
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
    // Two versions, each checked once silently and once by hand, give 4: the callback fires for
    // silent checks too, and only the card is reserved for manual ones.
    EXPECT_EQ (noUpdates, 4);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (VersionManagerTest, UpToDateCardClosesByItselfAndReplacesAnOpenUpdateDialog)
{
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion (newerVersion())));
    manager->checkForUpdatesNow (&parent);
    ASSERT_TRUE (settled());
    ASSERT_NE (manager->getUpdateDialog(), nullptr);

    server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion (VersionCheckService::getCurrentVersion())));
    // Taken before the check: the card cannot be shown earlier, so a busy machine only makes the
    // measured time longer, never shorter than the card's own delay.
    const auto shownAt = juce::Time::getMillisecondCounter();
    manager->checkForUpdatesNow (&parent);
    ASSERT_TRUE (settled());
    EXPECT_EQ (manager->getUpdateDialog(), nullptr);
    ASSERT_NE (manager->getNoUpdateDialog(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 1);

    ASSERT_TRUE (pumpUntil ([this]
        { return manager->getNoUpdateDialog() == nullptr; },
        10000));
    // The unsigned subtraction stays right even if the millisecond counter wraps round in between.
    // The 50 ms allow for timer granularity.
    EXPECT_GE (juce::Time::getMillisecondCounter() - shownAt, (juce::uint32) NoUpdateDialog::closeDelayMs - 50);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (VersionManagerTest, FailedChecksAreNeverUpToDateAndOnlyAManualOneSaysSo)
{
    struct Case
    {
        const char* name;
        LocalHttpServer::Reply reply;
    };
    // Where a row carries a version it is 0.0.1, older than the build. If the manager ignored the
    // status, the error key or the wrong JSON type, it would count the reply as up to date and
    // noUpdates would rise.
    const Case cases[] = {
        { "garbage", LocalHttpServer::Reply::text (200, "garbage{") },
        { "not an object", LocalHttpServer::Reply::json (200, "\"0.0.1\"") },
        { "server error", LocalHttpServer::Reply::json (500, replyWithVersion ("0.0.1")) },
        { "null error", LocalHttpServer::Reply::json (200, R"({"error":null,"current_version":"0.0.1"})") },
        { "stall past the time limit", LocalHttpServer::Reply::stalled() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setReply (versionPath, c.reply);
        // Cleared for each row so that the size of 1 below belongs to this row's manual check
        // alone.
        errors.clear();

        manager->startAutomaticVersionChecks (&parent);
        ASSERT_TRUE (settled());
        EXPECT_TRUE (errors.isEmpty()) << "a silent check stays silent";

        manager->checkForUpdatesNow (&parent);
        ASSERT_TRUE (settled());
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].isNotEmpty());
        EXPECT_EQ (parent.getNumChildComponents(), 0) << "no dialog, least of all the up-to-date card";
    }
    EXPECT_EQ (noUpdates, 0);
}

TEST_F (VersionManagerTest, ResultAfterTheManagerHasGoneIsDropped)
{
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion (newerVersion())));
    manager->checkForUpdatesNow (&parent);
    // The check may still be queued or already on the wire at this point; its result must find no
    // manager to call.
    manager.reset();

    // The result is ignored because the request may never have left. Either way nothing may appear
    // on the parent.
    server.waitForRequests (1, 5000);
    // Something that must not happen gives no event to wait for, so a late result gets a fixed 300
    // ms to turn up.
    pump (300);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (VersionManagerTest, NoDialogOverAParentThatIsNotInAWindowTree)
{
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion (newerVersion())));
    // Has no parent and was never put on the desktop, so a dialog added to it could not be seen.
    juce::Component loose;
    loose.setSize (800, 600);
    bool announced = false;
    manager->onUpdateAvailable = [&announced] (const VersionCheckService::VersionInfo& info)
    { announced = info.currentVersion == "99.0.0"; };

    manager->checkForUpdatesNow (&loose);
    ASSERT_TRUE (settled());
    // The callback does not depend on the dialog: the owner still hears of the update when nothing
    // can be shown.
    EXPECT_TRUE (announced);
    EXPECT_EQ (manager->getUpdateDialog(), nullptr);
    EXPECT_EQ (loose.getNumChildComponents(), 0);
}

TEST_F (VersionManagerTest, SmallParentGetsASmallerUpToDateCard)
{
    parent.setBounds (0, 0, 300, 180);
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion ("0.0.1")));
    manager->checkForUpdatesNow (&parent);
    ASSERT_TRUE (settled());
    ASSERT_NE (manager->getNoUpdateDialog(), nullptr);
    // The usual 380 by 200 does not fit, so the card shrinks to leave 16 px on each side: 300 - 32
    // = 268 and 180 - 32 = 148.
    EXPECT_EQ (manager->getNoUpdateDialog()->getBounds(), juce::Rectangle<int> (16, 16, 268, 148));
}

// Guards against a later check (the daily silent one, or an up-to-date reply) replacing an update
// dialog whose download is running, which cancelled the download and threw its bytes away.
TEST_F (VersionManagerTest, ALaterCheckLeavesARunningDownloadAlone)
{
    juce::MemoryBlock body (64 * 1024);
    for (size_t i = 0; i < body.getSize(); ++i)
        body[i] = static_cast<char> (i * 13);

    // Lets the test decide when the server sends the rest of the file. It is held by a shared
    // pointer, and the reply keeps a copy, so it stays valid even if a failed ASSERT leaves the
    // test early.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable woken;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    server.setReply ("files/pkg.tar.gz", LocalHttpServer::Reply::written ([body, gate] (const LocalHttpServer::Reply::Send& send)
                                             {
            // Announces the full 65536 bytes but sends only 1000 before waiting, so the client
            // knows more is due and the download stays in progress.
            const juce::String head = "HTTP/1.1 200 OK\r\nContent-Length: " + juce::String ((juce::int64) body.getSize())
                                    + "\r\nConnection: close\r\n\r\n";
            if (! send (head.toRawUTF8(), head.getNumBytesAsUTF8()) || ! send (body.getData(), 1000))
                return;
            {
                std::unique_lock<std::mutex> l (gate->lock);
                // The 10 second limit keeps the server from hanging when the test fails before
                // opening the gate.
                gate->woken.wait_for (l, std::chrono::seconds (10), [&gate] { return gate->open; });
            }
            send (static_cast<const char*> (body.getData()) + 1000, body.getSize() - 1000); }));

    // The digest is computed from the very bytes served, so the finished file can match it. Only a
    // linux entry is given.
    const auto newer = R"({"current_version":"99.0.0","download_urls":{"linux":")" + server.baseAddress()
                       + R"(files/pkg.tar.gz"},"download_sha256":{"linux":")" + sha256Hex (body) + R"("}})";
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, newer));
    manager->checkForUpdatesNow (&parent);
    ASSERT_TRUE (settled());
    juce::Component::SafePointer<UpdateDialog> dialog (manager->getUpdateDialog());
    ASSERT_NE (dialog, nullptr);

    dialog->getDownloadButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&dialog]
        { return dialog != nullptr && dialog->isDownloading(); }));
    // The version check is the first request and the package the second, so the file is being
    // served before the later checks begin.
    ASSERT_TRUE (server.waitForRequests (2, 5000));

    // Two checks try to displace the dialog in different ways: the silent one still finds 99.0.0
    // and could open a fresh dialog, the manual one finds 0.0.1 and could bring up the up-to-date
    // card.
    manager->startAutomaticVersionChecks (&parent);
    ASSERT_TRUE (settled());
    server.setReply (versionPath, LocalHttpServer::Reply::json (200, replyWithVersion ("0.0.1")));
    manager->checkForUpdatesNow (&parent);
    ASSERT_TRUE (settled());

    EXPECT_EQ (manager->getUpdateDialog(), dialog.getComponent());
    ASSERT_NE (dialog, nullptr) << "the downloading dialog was replaced";
    EXPECT_TRUE (dialog->isDownloading());

    {
        // The flag changes under the lock, so the waiting side cannot miss it between testing the
        // flag and going to sleep.
        const std::lock_guard<std::mutex> l (gate->lock);
        gate->open = true;
        gate->woken.notify_all();
    }
    // A vanished dialog also ends the wait, so the failure shows at the ASSERT below and not after
    // 15 seconds or as a null access.
    ASSERT_TRUE (pumpUntil ([&dialog]
        { return dialog == nullptr || dialog->getLastOutcome().has_value(); },
        15000));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getLastOutcome(), UpdateDownload::Outcome::saved);
    EXPECT_TRUE (downloads.folder.getChildFile ("pkg.tar.gz").existsAsFile());
}
