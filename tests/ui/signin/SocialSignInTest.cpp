/*
 * Drives the sign-in dialog's social card against a test server and checks what the user sees and
 * what ends up in the session. The usual path is a device-code reply set on the server, a click
 * that fetches the code and hands the approval page to the recording launcher, and then token
 * polls. The fixture runs those polls by calling the flow's timer callback, so no test step waits
 * out a five-second interval. A token reply has to be in place before the poll that should receive
 * it. Outcomes are read from the status line, the error cards, the overlay's session and the
 * stored session, and loops over several cases clear the error cards between rounds.
 */
#include "ui/signin/SignInTestSupport.h"

#include "platform/ExternalLauncher.h"
#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/signin/StyledText.h"

using namespace SignInTest;
using AccountTest::pump;
using AccountTest::pumpUntil;

namespace
{
// Ends in a slash, so the helpers append "device/code/" or "device/token/" directly.
const juce::String oauthPath = "api/v1/authentication/oauth/";

/** The social card of an overlay's dialog, with the launcher recording what it is asked. */
struct SocialSignIn : OverlayFixture
{
    // The order matters: English is loaded before make() because the tests compare literal English
    // captions, and dialog() is used only once the overlay has been made.
    void SetUp() override
    {
        OverlayFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        make();
        overlay->setStage (AuthLandingOverlay::LogInForm);
        dialog().setMode (AuthSignupDialog::Mode::Social);
    }

    // The launcher override goes first, while the fixture that its callback captures is still
    // whole.
    void TearDown() override
    {
        launcher.reset();
        OverlayFixture::TearDown();
    }

    /** The service's device-code reply, approval page on the service's own host unless given. */
    void serveDeviceCode (juce::String page = {})
    {
        if (page.isEmpty())
            page = server.baseAddress() + "device/approve?user_code=ABCD";
        // The juce::var made from this pointer below takes a reference to the object and frees it,
        // so it needs no delete here.
        auto* o = new juce::DynamicObject();
        o->setProperty ("device_code", "dev-secret");
        o->setProperty ("user_code", "ABCD");
        o->setProperty ("verification_uri", page);
        o->setProperty ("verification_uri_complete", page);
        // In seconds: 5 becomes a poll interval of 5000 ms, and the code lives for 600 s. The
        // interval and deadline tests rely on these scales.
        o->setProperty ("interval", 5);
        o->setProperty ("expires_in", 600);
        server.setReply (oauthPath + "device/code/", Reply::json (200, juce::JSON::toString (juce::var (o), true)));
    }

    // Queues one token reply. Call it before pollOnce(), once for every poll whose answer matters.
    void serveToken (int status, const juce::String& body) { server.queueReply (oauthPath + "device/token/", Reply::json (status, body)); }

    // Empty when the card is idle, which the tests use as a sign that an attempt has ended.
    juce::String status() { return dialog().getSocialStatus()->getText(); }

    /** Starts a Google sign-in and waits until its code is shown. */
    void startGoogle()
    {
        // triggerClick() only posts a message, so the click takes effect while the loop is pumped,
        // not on this line.
        dialog().getGoogleButton()->triggerClick();
        pump (5);
        pump (5);
        // A failed ASSERT returns from this helper only, so the calling test carries on; the macro
        // also requires the helper to return void.
        ASSERT_TRUE (pumpUntil ([this]
            { return status().contains ("Code: ABCD"); }));
    }

    OAuthBrowserFlow& flow() { return dialog().getSocialCoordinator().getFlow(); }

    /** One poll, as the timer would run it, answered by the queued reply. */
    void pollOnce()
    {
        // Calling the callback directly replaces the wait for the timer. The wait below depends on
        // the poll being marked as in flight by the time this returns.
        flow().timerCallback();
        ASSERT_TRUE (pumpUntil ([this]
            { return ! flow().isPollInFlight(); }));
        // Gives messages still queued after the reply a chance to run before the caller checks the
        // dialog.
        pump (20);
    }

    // The launch targets in order. Declared before the launcher so that it is destroyed after it,
    // since the launcher's callback writes here.
    std::vector<juce::String> opened;
    // Created with the fixture, so it is in force before SetUp() makes the overlay. Returning true
    // reports a successful launch, which lets the attempt go on to polling.
    std::unique_ptr<ExternalLauncher::ScopedOverride> launcher = std::make_unique<ExternalLauncher::ScopedOverride> (
        [this] (const ExternalLauncher::Request& r)
        {
            opened.push_back (r.target);
            return true;
        });
};
} // namespace

TEST_F (SocialSignIn, CardShowsThreeWaysInAndTheTabStripOffersIt)
{
    auto& d = dialog();
    // The bytes c2 b7 are the middle dot in UTF-8. They go through CharPointer_UTF8 because a
    // juce::String built from a plain char pointer expects ASCII.
    EXPECT_EQ (d.getModeTabStrip().labels.joinIntoString ("|"), juce::String (juce::CharPointer_UTF8 ("CREATE ACCOUNT|APPLE \xc2\xb7 GOOGLE|LOG IN")));
    EXPECT_EQ (d.getModeTabStrip().selectedIndex, 1);
    for (auto* b : { d.getAppleButton(), d.getGoogleButton(), d.getPhoneButton() })
    {
        ASSERT_NE (b, nullptr);
        EXPECT_TRUE (b->isVisible());
        EXPECT_EQ (b->getHeight(), 44);
    }
    EXPECT_EQ (d.getGoogleButton()->getButtonText(), "CONTINUE WITH GOOGLE");
    // The phone button sits directly below the Google button with a 10 px gap.
    EXPECT_EQ (d.getPhoneButton()->getY() - d.getGoogleButton()->getBottom(), 10);
    EXPECT_FALSE (d.getLoginEmailField().isVisible());
    EXPECT_FALSE (d.getSocialCancelButton()->isVisible());

    // The tab strip's first and last tabs lead back to the forms.
    d.getModeTabStrip().onTabSelected (2);
    // The index passed to onTabSelected follows the label order: 0 creates an account, 1 is the
    // social card, 2 logs in.
    EXPECT_EQ (d.getMode(), AuthSignupDialog::Mode::LogIn);
    EXPECT_FALSE (d.getGoogleButton()->isVisible());
    d.getModeTabStrip().onTabSelected (1);
    EXPECT_EQ (d.getMode(), AuthSignupDialog::Mode::Social);
    WidgetTest::savePng (WidgetTest::snapshot (page), "overlay-social-dark", "signin");
}

TEST_F (SocialSignIn, BrowserSignInPollsSlowsDownAndSignsIn)
{
    serveDeviceCode();
    dialog().beginSocialSignIn (social::Provider::Google);
    // Checked before any pumping, so this line must be set by beginSocialSignIn() itself and not
    // by the service's reply.
    EXPECT_EQ (status(), juce::String (juce::CharPointer_UTF8 ("Opening your browser for Google\xe2\x80\xa6")));
    // While an attempt runs, the other ways in are disabled so that a second one cannot be started
    // beside it.
    EXPECT_FALSE (dialog().getAppleButton()->isEnabled());
    EXPECT_FALSE (dialog().getModeTabStrip().isEnabled());
    ASSERT_TRUE (pumpUntil ([this]
        { return status().contains ("Code: ABCD"); }));
    EXPECT_EQ (status(), "Finish signing in with Google in your browser.\nCode: ABCD");
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], server.baseAddress() + "device/approve?user_code=ABCD");
    EXPECT_TRUE (dialog().getSocialCancelButton()->isVisible());
    // The last request is still the one for the device code, because the first poll is not due for
    // five seconds. It carries the provider in lower case.
    const auto request = juce::JSON::parse (server.getRequests().back().body);
    EXPECT_EQ (request["provider_hint"].toString(), "google");
    WidgetTest::savePng (WidgetTest::snapshot (page), "overlay-social-busy", "signin");

    EXPECT_EQ (flow().getPollIntervalMs(), 5000);
    // A pending approval keeps both the attempt and its interval unchanged.
    serveToken (400, R"({"error": "authorization_pending"})");
    pollOnce();
    EXPECT_TRUE (dialog().isSocialBusy());
    EXPECT_EQ (flow().getPollIntervalMs(), 5000);
    // A slow-down without an interval of its own adds 5000 ms to the current one, so two in a row
    // go from 5000 to 10000 to 15000.
    serveToken (400, R"({"error": "slow_down"})");
    pollOnce();
    EXPECT_EQ (flow().getPollIntervalMs(), 10000);
    serveToken (400, R"({"error": "slow_down"})");
    pollOnce();
    EXPECT_EQ (flow().getPollIntervalMs(), 15000);
    // The running timer must have been restarted with the longer period too, not just the stored
    // value changed.
    EXPECT_EQ (flow().getTimerInterval(), 15000);

    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    // Set before the token is served, because taking over the session leads to a profile request.
    server.setReply (profilePath, Reply::json (200, R"({"email": "ada@example.com", "full_name": "Ada"})"));
    serveToken (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"r9\", \"user\": {\"email\": \"ada@example.com\"}, \"approved_via\": \"google\"}");
    pollOnce();
    ASSERT_TRUE (pumpUntil ([this, &access]
        { return overlay->getSession().token == access; }));
    EXPECT_FALSE (dialog().isSocialBusy());
    EXPECT_TRUE (errorCards().empty());
    // Waited for separately from the session in memory, since the stored copy may be written
    // later.
    ASSERT_TRUE (pumpUntil ([&access]
        { return readStoredSession().token == access; }));
    EXPECT_EQ (readStoredSession().refreshToken, "r9");
}

// Outcomes that end the attempt: which card (if any) and the card idle again.
TEST_F (SocialSignIn, EndingRepliesLeaveTheCardIdleWithTheRightMessage)
{
    // The card field is the expected start of the error message; an empty string means that no
    // card may appear.
    struct Case
    {
        int status;
        const char* body;
        const char* card;
    };
    // A refusal by the user ends quietly, an expired code gets its own message, and a server error
    // falls back to the general one.
    const Case cases[] = {
        { 400, R"({"error": "access_denied"})", "" },
        { 400, R"({"error": "expired_token"})", "Google sign-in timed out. Please try again." },
        { 500, R"({"error": "server_error", "error_description": "boom"})", "Google sign-in failed." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        serveDeviceCode();
        startGoogle();
        serveToken (c.status, c.body);
        pollOnce();
        EXPECT_FALSE (dialog().isSocialBusy());
        EXPECT_TRUE (dialog().getGoogleButton()->isEnabled());
        EXPECT_EQ (status(), "");
        EXPECT_TRUE (shownErrorMessage().startsWith (c.card)) << shownErrorMessage();
        // Needed beside the prefix check: every text starts with an empty string, so without this
        // line a card shown after "access_denied" would pass unnoticed.
        EXPECT_EQ (shownErrorMessage().isEmpty(), juce::String (c.card).isEmpty());
        // The device code is a credential of the attempt and must not leak into a message on
        // screen.
        EXPECT_FALSE (shownErrorMessage().contains ("dev-secret"));
        for (auto* card : errorCards())
            card->getParentComponent()->removeChildComponent (card);
        // The next round starts only when the old card has gone, or its text would be taken for
        // the new round's result.
        while (! errorCards().empty())
            pump (5);
    }
}

// Guards against a late answer of a cancelled attempt signing the user in after all.
TEST_F (SocialSignIn, CancelAndLeavingTheCardDropLateResults)
{
    serveDeviceCode();
    startGoogle();
    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    // A successful reply on purpose: if the cancelled poll's answer were still accepted, the
    // session would receive this token.
    server.setReply (oauthPath + "device/token/", Reply::json (200, "{\"token\": \"" + access + "\"}"));
    flow().timerCallback(); // a poll is on its way ...
    dialog().getSocialCancelButton()->triggerClick(); // ... when the user cancels
    pump (5);
    EXPECT_FALSE (dialog().isSocialBusy());
    EXPECT_FALSE (dialog().getSocialCancelButton()->isVisible());
    // Long enough for the late answer to arrive, so that the empty session shows it was dropped
    // and not merely still on its way.
    pump (500);
    EXPECT_TRUE (overlay->getSession().token.isEmpty());
    EXPECT_TRUE (errorCards().empty());

    // Leaving the card cancels too.
    serveDeviceCode();
    server.setReply (oauthPath + "device/token/", Reply::json (400, R"({"error": "authorization_pending"})"));
    startGoogle();
    // The checks below follow without pumping, so changing the mode must stop the flow before it
    // returns.
    dialog().setMode (AuthSignupDialog::Mode::LogIn);
    EXPECT_FALSE (dialog().isSocialBusy());
    EXPECT_FALSE (flow().isActive());
    EXPECT_TRUE (dialog().getModeTabStrip().isEnabled());
}

// The attempt starts with the Google button, yet the reply carries an Apple relay address. The
// notice therefore depends on the account the service returns, not on the button pressed.
TEST_F (SocialSignIn, RelayAddressShowsTheNoticeBeforeSigningIn)
{
    serveDeviceCode();
    startGoogle();
    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    serveToken (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"r\", \"user\": {\"email\": \"x1@privaterelay.appleid.com\"}, \"approved_via\": \"apple\"}");
    pollOnce();
    auto* notice = dialog().getHiddenEmailNotice();
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (notice->isVisible());
    EXPECT_EQ (notice->getAddressLabel().getText(), "x1@privaterelay.appleid.com");
    pump (100);
    EXPECT_TRUE (overlay->getSession().token.isEmpty()) << "nothing is taken over before the notice is acknowledged";
    WidgetTest::savePng (WidgetTest::snapshot (page), "social-relay-notice", "signin");

    notice->getDoneButton().triggerClick();
    // Only the acknowledgement hands the token to the session. The notice pointer is not used
    // after this, as the dialog has let go of it by then.
    ASSERT_TRUE (pumpUntil ([this, &access]
        { return overlay->getSession().token == access; }));
    EXPECT_EQ (dialog().getHiddenEmailNotice(), nullptr);
}

// Guards against service text reaching the opener: only https (or loopback http in tests) on
// the service's own host, nothing a shell would read.
TEST_F (SocialSignIn, UnsafeOrForeignApprovalPagesLaunchNothing)
{
    // The cases cover shell substitution in the query, a quote and semicolon in the path, a
    // foreign host, a file address, and a user name placed before the right host.
    const auto base = server.baseAddress();
    for (const auto& page : { base + "device/approve?user_code=$(touch /tmp/x)", base + "device/approve?c=`id`",
             base + "a\"; rm -rf ~", juce::String ("https://evil.example.com/device/approve"), juce::String ("file:///etc/passwd"),
             base.replace ("http://", "http://user@") + "device" })
    {
        SCOPED_TRACE (page);
        serveDeviceCode (page);
        dialog().getGoogleButton()->triggerClick();
        // Lets the posted click start the attempt. Without it the wait below could see a card that
        // is not busy yet and pass at once.
        pump (5);
        ASSERT_TRUE (pumpUntil ([this]
            { return ! dialog().isSocialBusy(); }));
        // The launcher here accepts whatever it is given, so an empty list shows that the page was
        // rejected before reaching it.
        EXPECT_TRUE (opened.empty());
        EXPECT_TRUE (shownErrorMessage().contains ("Could not start browser sign-in.")) << shownErrorMessage();
        for (auto* card : errorCards())
            card->getParentComponent()->removeChildComponent (card);
    }

    // A launch that fails ends at once as well.
    launcher.reset();
    // The old override is destroyed first, because a plain assignment would construct the new one
    // while the old one still existed.
    launcher = std::make_unique<ExternalLauncher::ScopedOverride> ([] (const ExternalLauncher::Request&)
        { return false; });
    // The default page is acceptable, so this time the error can come only from the launcher
    // returning false.
    serveDeviceCode();
    dialog().getGoogleButton()->triggerClick();
        pump (5);
    ASSERT_TRUE (pumpUntil ([this]
        { return ! dialog().isSocialBusy(); }));
    EXPECT_TRUE (shownErrorMessage().contains ("Could not start browser sign-in."));
}

// Guards against two sign-ins at once: leaving the card closes the phone dialog and its polling.
TEST_F (SocialSignIn, PhoneDialogOpensFromTheCardAndLeavingTheCardCancelsIt)
{
    serveDeviceCode();
    // Keeps the phone sign-in waiting, so that it is still polling when the card is left.
    server.setReply (oauthPath + "device/token/", Reply::json (400, R"({"error": "authorization_pending"})"));
    dialog().getPhoneButton()->triggerClick();
        pump (5);
    auto* phone = dialog().getPhoneDialog();
    ASSERT_NE (phone, nullptr);
    // The dialog is a child of the page and not of the card, so leaving the card has to remove it
    // explicitly.
    EXPECT_EQ (phone->getParentComponent(), &page);
    EXPECT_EQ (phone->getWidth(), 440);
    EXPECT_TRUE (phone->isAlwaysOnTop());
    EXPECT_EQ (status(), "Waiting for your phone. Scan the QR code in the dialog.");
    // The phone dialog has its own Cancel button, so the card does not offer a second one.
    EXPECT_FALSE (dialog().getSocialCancelButton()->isVisible());
    ASSERT_TRUE (pumpUntil ([phone]
        { return phone->getState() == PhoneSignInDialog::State::Waiting; }));
    EXPECT_TRUE (opened.empty()) << "the phone sign-in opens no browser";
    WidgetTest::savePng (WidgetTest::snapshot (page), "social-phone-dialog", "signin");

    dialog().setMode (AuthSignupDialog::Mode::SignUp);
    EXPECT_EQ (dialog().getPhoneDialog(), nullptr);
    // Confirms that the dialog has also left the page, not only that its getter returns null.
    EXPECT_EQ (page.getNumChildComponents(), 1);
    EXPECT_FALSE (dialog().isSocialBusy());
}

// Guards against a sign-in going on unseen once the overlay has gone, and against Escape leaving
// an open phone dialog polling over the editor.
TEST_F (SocialSignIn, HidingTheOverlayEndsTheSignInAndEscapeWaitsForThePhoneDialog)
{
    serveDeviceCode();
    server.setReply (oauthPath + "device/token/", Reply::json (400, R"({"error": "authorization_pending"})"));
    dialog().getPhoneButton()->triggerClick();
    pump (5);
    ASSERT_NE (dialog().getPhoneDialog(), nullptr);
    // Escape is reported as handled even though nothing closes, so the key does not travel on to
    // other components.
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (overlay->isVisible()) << "the phone dialog's own Cancel ends it first";
    dialog().getPhoneDialog()->getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([this]
        { return dialog().getPhoneDialog() == nullptr; }));
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay->isVisible());

    // The same overlay is shown again, which also checks that a cancelled phone sign-in leaves the
    // card ready for a browser one.
    overlay->setVisible (true);
    startGoogle();
    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    server.setReply (oauthPath + "device/token/", Reply::json (200, "{\"token\": \"" + access + "\"}"));
    flow().timerCallback();
    // Hidden with a successful answer still on its way. The flow must stop at once, and the token
    // must not reach the session later.
    overlay->setVisible (false);
    EXPECT_FALSE (flow().isActive());
    EXPECT_FALSE (dialog().isSocialBusy());
    pump (500);
    EXPECT_TRUE (overlay->getSession().token.isEmpty());
}

// Guards against an absurd polling interval from the service (device code or "slow_down")
// overflowing the period or parking the timer beyond the code's expiry, so that the attempt
// neither hammers the service nor ever times out.
TEST_F (SocialSignIn, AbsurdIntervalsStillEndAtTheDeadline)
{
    struct Case
    {
        // Held as double because 1.0e12 does not fit in an int.
        double codeInterval, slowDownInterval; // seconds; slow-down 0: none sent
    };
    // 100000 s is 100000000 ms, which fits an int but lies far past the 600 s expiry. 3000000 s is
    // 3000000000 ms, beyond the int limit of 2147483647, and 2147483647 s is that limit before it
    // is even multiplied. The last two cases bring the same dangers in through a slow-down.
    const Case cases[] = { { 100000.0, 0.0 }, { 3000000.0, 0.0 }, { 2147483647.0, 0.0 }, { 5.0, 100000.0 }, { 5.0, 1.0e12 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.codeInterval) + " / " + juce::String (c.slowDownInterval));
        // Built here because serveDeviceCode() fixes the interval at 5. It leaves out
        // "verification_uri_complete", so the plain address has to be enough to open the page.
        auto* o = new juce::DynamicObject();
        o->setProperty ("device_code", "dev-secret");
        o->setProperty ("user_code", "ABCD");
        o->setProperty ("verification_uri", server.baseAddress() + "device/approve?user_code=ABCD");
        o->setProperty ("interval", c.codeInterval);
        o->setProperty ("expires_in", 600);
        server.setReply (oauthPath + "device/code/", Reply::json (200, juce::JSON::toString (juce::var (o), true)));
        startGoogle();

        if (c.slowDownInterval > 0.0)
        {
            serveToken (400, "{\"error\": \"slow_down\", \"interval\": " + juce::String (c.slowDownInterval, 0) + "}");
            pollOnce();
        }

        ASSERT_TRUE (flow().isActive());
        EXPECT_TRUE (flow().isTimerRunning());
        EXPECT_GE (flow().getPollIntervalMs(), 10000) << "the service's wish is not wrapped round to a fast poll";
        // The poll interval has only a lower bound here, while the timer is bounded on both sides:
        // a long wish may be remembered, but the next tick must come within the code's 600000 ms
        // plus a 2000 ms margin.
        EXPECT_GT (flow().getTimerInterval(), 5000);
        EXPECT_LE (flow().getTimerInterval(), 600000 + 2000) << "the next tick comes no later than just after the deadline";

        // Ends the attempt so that the next case starts from an idle card.
        dialog().getSocialCancelButton()->triggerClick();
        pump (5);
    }
}

// Guards against a browser sign-in storing the name and address that the session still held of
// an account signed out earlier in the same window (the profile may never answer).
TEST_F (SocialSignIn, BrowserSignInAfterSignOutStoresTheApprovedAccountOnly)
{
    // A reference to the live session, so the check at the end sees what the sign-in changed in
    // it.
    auto& s = overlay->getSession();
    s.userFullName = "Ada Lovelace";
    s.userEmailAddress = "ada@example.com";
    ASSERT_TRUE (overlay->signOutAndResetTokenFile());

    serveDeviceCode();
    // With the profile failing, the new address can come only from the token reply.
    server.setReply (profilePath, Reply::json (500, R"({"detail": "down"})"));
    startGoogle();
    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    serveToken (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"r9\", \"user\": {\"email\": \"grace@example.org\"}, \"approved_via\": \"google\"}");
    pollOnce();
    ASSERT_TRUE (pumpUntil ([&access]
        { return readStoredSession().token == access; }));
    // Waits until the profile has really been asked for; otherwise the checks could run before its
    // failure had any chance to affect the stored account.
    ASSERT_TRUE (pumpUntil ([this]
        {
            for (const auto& r : server.getRequests())
                if (r.path.contains ("profile"))
                    return true;
            return false;
        }));
    pump (100);

    const auto stored = readStoredSession();
    EXPECT_EQ (stored.email, "grace@example.org");
    EXPECT_NE (stored.fullName, "Ada Lovelace");
    EXPECT_EQ (s.userEmailAddress, "grace@example.org");
}

// The card's texts, its progress lines and its cards in each of the seven tables: every key is
// there, the card shows the table's own text (no English left where the table translates), and
// each text fits the box it is drawn in.
TEST_F (SocialSignIn, CardTextsInEverySevenLanguagesAndTheyFit)
{
    const char* const keys[] = { "authtabs_create_account", "authtabs_social", "authtabs_login", "social_card_headline", "social_continue_with_apple",
        "social_continue_with_google", "phonesignin_button", "twofactor_cancel", "social_footnote_hidden_email", "social_footnote_browser",
        "social_status_opening_browser", "social_status_finish_in_browser", "social_status_code", "phonesignin_card_status", "social_error_timeout",
        "social_error_generic", "social_provider_your_phone" };
    LocaleManager::TextTable english;
    ASSERT_TRUE (LocaleManager::readEmbeddedTable ("en", english));

    for (const auto* code : { "en", "ru", "jp", "pt", "de", "es", "fr" })
    {
        SCOPED_TRACE (code);
        LocaleManager::TextTable table;
        ASSERT_TRUE (LocaleManager::readEmbeddedTable (code, table));
        // A missing key gives its name in brackets, so a comparison fails with a readable text
        // where at() would throw.
        auto t = [&] (const char* key) { return table.count (key) != 0 ? table.at (key) : juce::String ("[" + juce::String (key) + "]"); };
        for (const auto* key : keys)
        {
            ASSERT_EQ (table.count (key), 1u) << key << " is missing";
            EXPECT_TRUE (table.at (key).isNotEmpty()) << key;
            // Brand words and a colon may read the same; every sentence is translated.
            const auto sameAllowed = juce::String (key) == "authtabs_social" || (juce::String (key) == "social_status_code" && juce::String (code) == "de");
            if (juce::String (code) != "en" && ! sameAllowed)
                EXPECT_NE (table.at (key), english.at (key)) << key << " is still English";
        }

        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        auto& d = dialog();
        // The new language reaches the existing dialog through the message loop, so one caption
        // serves as the sign that it has arrived.
        ASSERT_TRUE (pumpUntil ([&] { return d.getGoogleButton()->getButtonText() == t ("social_continue_with_google"); }));
        // Lays the card out again for the new captions, as the measurements below depend on
        // current sizes.
        d.resized();

        EXPECT_EQ (d.getModeTabStrip().labels, juce::StringArray (t ("authtabs_create_account"), t ("authtabs_social"), t ("authtabs_login")));
        EXPECT_EQ (d.getSocialHeadline()->getText(), t ("social_card_headline"));
        EXPECT_EQ (d.getAppleButton()->getButtonText(), t ("social_continue_with_apple"));
        EXPECT_EQ (d.getPhoneButton()->getButtonText(), t ("phonesignin_button"));
        EXPECT_EQ (d.getSocialCancelButton()->getButtonText(), t ("twofactor_cancel"));
        const auto footnote = t ("social_footnote_hidden_email") + "\n\n" + t ("social_footnote_browser").replace ("{provider}", "Apple / Google");
        // The footnote is found by its complete text, so a wrong translation or a provider mark
        // left in place shows up as not found.
        StyledText* footnoteText = nullptr;
        for (auto* child : d.getChildren())
            if (auto* styled = dynamic_cast<StyledText*> (child); styled != nullptr && styled->getText() == footnote)
                footnoteText = styled;
        ASSERT_NE (footnoteText, nullptr) << "the footnote in this language";

        // Fitting: captions whole on their buttons and tabs, text blocks within their boxes.
        for (auto* b : { d.getAppleButton(), d.getGoogleButton(), d.getPhoneButton() })
        {
            // The icon is the smaller of 0.64 of the button's height and the font height plus 2,
            // followed by a 4 px gap. On a 44 px button the first is 28.16, so the font decides as
            // long as it is below 26.16.
            const auto iconAndGap = juce::jmin ((float) b->getHeight() * 0.64f, b->getFontHeight() + 2.0f) + 4.0f;
            EXPECT_LE (boldCaptionWidth (b->getButtonText(), b->getShownFontHeight()), (float) b->getWidth() - 8.0f - iconAndGap) << b->getButtonText();
        }
        // A tab's label may be squeezed to 0.8 of its width; the tab with the glyph has less room.
        auto& tabs = d.getModeTabStrip();
        const auto tabWidth = (float) tabs.getWidth() / (float) tabs.labels.size();
        for (int i = 0; i < tabs.labels.size(); ++i)
        {
            const auto withIcon = i < tabs.icons.size() && tabs.icons[i] != nullptr;
            // The tab with an icon is measured with an extra space and middle dot, and it gives up
            // another 18 px beyond the 12 px that every tab loses.
            const auto label = withIcon ? tabs.labels[i] + " " + juce::String::charToString (0x00b7) : tabs.labels[i];
            const auto room = withIcon ? tabWidth - 12.0f - 18.0f : tabWidth - 12.0f;
            // With the squeeze, a label 100 px wide passes when the tab has at least 80 px of
            // room.
            EXPECT_LE (0.8f * juce::Font (13.0f, juce::Font::bold).getStringWidthFloat (label), room) << label;
        }
        for (auto* block : { d.getSocialHeadline(), footnoteText })
            EXPECT_LE (block->getHeightForWidth (block->getWidth()), block->getHeight()) << block->getText();

        // The progress lines with the provider's name and the code, fitted into the status line.
        serveDeviceCode();
        // Called directly and not through a click, so that the opening line can be read before the
        // reply replaces it.
        d.beginSocialSignIn (social::Provider::Google);
        EXPECT_EQ (status(), t ("social_status_opening_browser").replace ("{provider}", "Google"));
        ASSERT_TRUE (pumpUntil ([this] { return status().contains ("ABCD"); }));
        EXPECT_EQ (status(), t ("social_status_finish_in_browser").replace ("{provider}", "Google") + "\n" + t ("social_status_code") + " ABCD");
        auto* line = d.getSocialStatus();
        // Measured while the code is shown, when the status line holds both the instruction and
        // the code below it.
        EXPECT_LE (line->getHeightForWidth (line->getWidth()), line->getHeight()) << status();
        EXPECT_FALSE (status().contains ("{provider}"));

        // An expired code ends with the time-out card in this language.
        serveToken (400, R"({"error": "expired_token"})");
        pollOnce();
        // Compared in full, so the provider's name must have been filled in as well.
        EXPECT_EQ (shownErrorMessage(), t ("social_error_timeout").replace ("{provider}", "Google"));
        for (auto* card : errorCards())
            card->getParentComponent()->removeChildComponent (card);
        WidgetTest::savePng (WidgetTest::snapshot (page), juce::String ("overlay-social-") + code, "signin");
    }
    // The locale manager is shared by the whole process, so English is restored, and the pump lets
    // the change reach the dialog while it still exists.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    pump (20);
}
