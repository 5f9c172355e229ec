/*
 * Tests the sign-in overlay on a bare page, without an editor, over a real processor's parameter
 * tree and a local account server. The overlay picks up the stored language and session as it
 * starts, so tests that depend on them write the parameter or the token file before they call
 * make(). Each make() replaces the previous overlay, and references to that one must not be used
 * again. Text changes come through the message loop and are waited for; stage changes are checked
 * directly.
 */
#include "ui/signin/SignInTestSupport.h"

#include "account/TokenDataFile.h"
#include "ui/foundation/CachedAccountText.h"

using namespace SignInTest;
using AccountTest::pump;
using AccountTest::pumpUntil;

namespace
{
// Adds nothing to the fixture: TEST_F takes the suite name from the class, so this type gives
// these tests a name of their own.
struct SignInOverlay : OverlayFixture
{
};

// Counts locale broadcasts while it lives. Leaving in the destructor keeps the shared
// LocaleManager from calling a listener that is gone, even when an assertion ends the test early.
struct LocaleCounter : LocaleListener
{
    LocaleCounter() { LocaleManager::getInstance().addListener (this); }
    ~LocaleCounter() override { LocaleManager::getInstance().removeListener (this); }
    void localeChanged() override { ++count; }
    int count = 0;
};
} // namespace

TEST_F (SignInOverlay, StagesShowTheFormsAndFinishedHidesEverything)
{
    auto& o = make();
    int finished = 0;
    o.onFinished = [&finished]
    { ++finished; };

    o.setStage (AuthLandingOverlay::SignUpForm);
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().getMode(), AuthSignupDialog::Mode::SignUp);
    EXPECT_TRUE (dialog().getFullNameField().isVisible());
    EXPECT_TRUE (o.getTitleLabel()->isVisible());
    EXPECT_LT (o.getTitleLabel()->getRight(), dialog().getX()) << "hero texts on the left";

    o.setStage (AuthLandingOverlay::LogInForm);
    EXPECT_EQ (dialog().getMode(), AuthSignupDialog::Mode::LogIn);
    EXPECT_TRUE (dialog().getLoginEmailField().isVisible());
    EXPECT_FALSE (dialog().getFullNameField().isVisible());

    o.setStage (AuthLandingOverlay::Finished);
    EXPECT_EQ (finished, 1);
    for (juce::Component* c : { (juce::Component*) &dialog(), (juce::Component*) o.getTitleLabel(), (juce::Component*) o.getSubtitleLabel(),
             (juce::Component*) o.getBodyLabel(), (juce::Component*) o.getLanguageDropdown(), (juce::Component*) o.getCopyrightLabel(),
             (juce::Component*) o.getVersionLabel() })
        EXPECT_FALSE (c->isVisible()) << c->getName();

    // Without a callback the children are hidden all the same.
    o.onFinished = nullptr;
    // Shows the dialog again first; otherwise the check below would pass on what the first
    // Finished had hidden.
    o.setStage (AuthLandingOverlay::LogInForm);
    o.setStage (AuthLandingOverlay::Finished);
    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (finished, 1);
}

TEST_F (SignInOverlay, LayoutScalesTheHeroAndCentresTheDialog)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> dialog;
        float titleHeight, subtitleHeight, bodyHeight;
    };
    // The dialog is 480 px wide and ends 40 px from the right: 900 - 40 - 480 gives x = 380. Its
    // height is 640 or the page height less 100, whichever is smaller, and it is centred: (900 -
    // 640) / 2 = 130. A page 100 px high leaves a height of 0, not a negative one. The fonts
    // double somewhere between the page widths 1140 and 1380.
    for (const auto& c : { Case { 900, 900, { 380, 130, 480, 640 }, 40.0f, 18.0f, 12.0f },
             Case { 1380, 900, { 860, 130, 480, 640 }, 80.0f, 36.0f, 24.0f },
             Case { 1620, 1000, { 1100, 180, 480, 640 }, 80.0f, 36.0f, 24.0f },
             Case { 1140, 600, { 620, 50, 480, 500 }, 40.0f, 18.0f, 12.0f }, Case { 1140 + 240, 600, { 860, 50, 480, 500 }, 80.0f, 36.0f, 24.0f },
             Case { 700, 100, { 180, 50, 480, 0 }, 40.0f, 18.0f, 12.0f } })
    {
        auto& o = make (c.width, c.height);
        o.setStage (AuthLandingOverlay::LogInForm);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (dialog().getBounds(), c.dialog);
        EXPECT_FLOAT_EQ (o.getTitleLabel()->getFont().getHeight(), c.titleHeight);
        EXPECT_FLOAT_EQ (o.getSubtitleLabel()->getFont().getHeight(), c.subtitleHeight);
        EXPECT_FLOAT_EQ (o.getBodyLabel()->getFont().getHeight(), c.bodyHeight);
        // Margins of 12 px: 162 is the width of 150 plus 12, and the 32 below is the height of 20
        // plus 12.
        EXPECT_EQ (o.getLanguageDropdown()->getBounds(), juce::Rectangle<int> (c.width - 162, 12, 150, 35));
        EXPECT_EQ (o.getVersionLabel()->getBounds(), juce::Rectangle<int> (12, c.height - 32, 200, 20));
    }

    // 600 px or narrower: no hero area; the texts span the whole overlay beneath the dialog.
    auto& narrow = make (600, 800);
    narrow.setStage (AuthLandingOverlay::SignUpForm);
    EXPECT_EQ (narrow.getTitleLabel()->getX(), 0);
    EXPECT_EQ (narrow.getTitleLabel()->getWidth(), 600);
}

// Guards against the Russian and Spanish titles being cut ("...KORVANE L...") beside the dialog:
// a title that does not fit shrinks to its floor, then breaks between words, whole and
// unsqueezed, in every language at the narrowest and the full hero size.
TEST_F (SignInOverlay, TitleFitsBesideTheDialogInEveryLanguage)
{
    for (const auto width : { 900, 1380 })
    {
        auto& o = make (width, 900);
        o.setStage (AuthLandingOverlay::LogInForm);
        for (const auto* code : { "en", "ru", "jp", "pt", "de", "es", "fr" })
        {
            SCOPED_TRACE (juce::String (code) + " at " + juce::String (width));
            LocaleManager::getInstance().loadEmbeddedLanguage (code);
            // The new texts are posted, so the previous language may still show right after the
            // load, and measuring then would test the wrong title.
            ASSERT_TRUE (AccountTest::pumpUntil ([&] { return o.getTitleLabel()->getText() == LocaleManager::getInstance().getText ("landingoverlay_title"); }));
            auto& title = o.getTitleLabel()->getLabel();
            const auto nominal = title.getFont().getHeight();
            EXPECT_FLOAT_EQ (nominal, width == 900 ? 40.0f : 80.0f) << "the label keeps the hero font";

            const auto fit = o.getTitleFit();
            EXPECT_FALSE (fit.shortened);
            EXPECT_GE (fit.fontHeight, nominal * AuthLandingOverlay::titleFloorFraction);
            EXPECT_LE (fit.fontHeight * (float) fit.lines.size(), (float) title.getHeight());
            // A lost word, a break inside a word or an ellipsis would make the joined lines differ
            // from the text.
            EXPECT_EQ (fit.lines.joinIntoString (" "), title.getText()) << "every word shown, broken only between words";
            for (const auto& line : fit.lines)
                EXPECT_LE (title.getFont().withHeight (fit.fontHeight).getStringWidthFloat (line), (float) title.getWidth()) << line;
            if ((juce::String (code) == "ru" || juce::String (code) == "es") && width == 1380)
                EXPECT_EQ (fit.lines.size(), 2) << "too long for one line at the floor: two whole lines, not cut";

            // The title is painted (in the accent colour) in its label.
            const auto shot = WidgetTest::snapshot (page);
            WidgetTest::savePng (shot, juce::String ("overlay-title-") + code + "-" + juce::String (width), "signin");
            // Used directly as image coordinates, which needs the overlay to start at the page's
            // origin, as make() places it.
            const auto box = o.getTitleLabel()->getBounds();
            auto accent = [] (juce::Colour c) { return c.getRed() > 150 && c.getBlue() > 150 && c.getGreen() < 80; };
            EXPECT_GT (WidgetTest::countPixels (shot, accent, box), 50);
        }
    }
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    AccountTest::pump (20);
}

TEST_F (SignInOverlay, PickingALanguageSetsParameterPropertyAndTexts)
{
    auto& o = make();
    int told = 0;
    o.onLanguageChanged = [&told]
    { ++told; };
    auto* dropdown = o.getLanguageDropdown();
    ASSERT_EQ (dropdown->getComboBox().getNumItems(), 7);
    EXPECT_EQ (dropdown->getComboBox().getItemText (4), "DEUTSCH (DE)");
    auto* parameter = processor->getParameters().getParameter ("current_language");
    ASSERT_NE (parameter, nullptr);

    // Sent synchronously, so the parameter, the property and the locale can be checked on the next
    // lines; the label texts follow later.
    dropdown->getComboBox().setSelectedItemIndex (4, juce::sendNotificationSync);
    // The parameter holds a normalised value: index 4 in the range 0 to 6 is 4/6. The state
    // property below keeps the plain index.
    EXPECT_FLOAT_EQ (parameter->getValue(), 4.0f / 6.0f);
    EXPECT_EQ ((int) processor->getParameters().state.getProperty ("current_language"), 4);
    EXPECT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "de");
    EXPECT_EQ (told, 1);
    ASSERT_TRUE (pumpUntil ([&o]
        { return o.getTitleLabel()->getText() == LocaleManager::getInstance().getText ("landingoverlay_title"); }));
    // Both sides of the wait read the current locale, so it would also hold for a text that stayed
    // English; this line rules that out.
    EXPECT_NE (o.getTitleLabel()->getText(), "WELCOME TO KORVANE LIMITER");

    // The active language again: parameter and property, but nothing is loaded.
    LocaleCounter loads;
    // A combo box sends no change when its item stays the same. Moving silently to item 0 makes
    // the return to item 4 a real change, while the locale is still German.
    dropdown->getComboBox().setSelectedItemIndex (0, juce::dontSendNotification);
    dropdown->getComboBox().setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (loads.count, 0);
    EXPECT_EQ (told, 2);
}

TEST_F (SignInOverlay, StoredLanguageIsSelectedAndLoadedAtSetUp)
{
    auto* parameter = processor->getParameters().getParameter ("current_language");
    // 2/6 is the normalised form of index 2. It is set before make(), whose pump runs the language
    // set-up that reads it.
    parameter->setValueNotifyingHost (2.0f / 6.0f);
    auto& o = make();
    EXPECT_EQ (o.getLanguageDropdown()->getComboBox().getSelectedItemIndex(), 2);
    EXPECT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "jp");
}

TEST_F (SignInOverlay, LocaleChangeWithoutParentLeavesTextsAlone)
{
    auto& o = make();
    // Detaches the overlay without deleting it: the fixture still owns it, so the locale changes
    // while it is alive but has no parent.
    page.removeChildComponent (&o);
    LocaleManager::getInstance().loadEmbeddedLanguage ("fr");
    pump();
    EXPECT_EQ (o.getTitleLabel()->getText(), "WELCOME TO KORVANE LIMITER");
}

// Guards against a user being trapped in front of the editor with no way back but signing in.
TEST_F (SignInOverlay, EscapeLeavesTheOverlayWithTheSessionUntouched)
{
    auto& o = make();
    // The access token is good for one minute and the refresh token for ten, so the session still
    // counts as logged in at the last check.
    SessionFixture::signIn (o.getSession(), "a.b.c", juce::Time::currentTimeMillis() + 60000, "r", juce::Time::currentTimeMillis() + 600000);
    o.setStage (AuthLandingOverlay::LogInForm);

    // An error card takes Escape first.
    dialog().showError ("Bad");
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (o.isVisible());
    // Runs the card's own close callback, so the next Escape is left for the overlay.
    dialog().getErrorDialog()->onClose();

    int dismissed = 0;
    o.onDismissed = [&dismissed]
    { ++dismissed; };
    EXPECT_FALSE (o.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (dismissed, 1);

    // With no owner to tell, the overlay has to hide itself.
    o.onDismissed = nullptr;
    EXPECT_TRUE (o.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (o.isVisible());
    EXPECT_EQ (o.getSession().token, "a.b.c");
    EXPECT_TRUE (o.getSession().isLoggedIn());
}

TEST_F (SignInOverlay, SignOutLeavesOnlyTheSyncModeOnDisk)
{
    auto& o = make();
    SessionFixture::signIn (o.getSession(), "a.b.c", juce::Time::currentTimeMillis() + 60000, "r", juce::Time::currentTimeMillis() + 600000);
    o.getSession().saveTokenData ("Ada", "ada@example.com");
    o.signOutAndResetTokenFile();

    const auto object = readTokenDataObject();
    ASSERT_TRUE (object.has_value());
    auto* properties = object->getDynamicObject();
    ASSERT_NE (properties, nullptr);
    EXPECT_EQ (properties->getProperties().size(), 1);
    EXPECT_TRUE ((bool) properties->getProperty ("cloudSyncMode")) << "the dialog set the cloud mode";
    EXPECT_TRUE (o.getSession().isTokenExpired());
    EXPECT_TRUE (getCachedAccountText().isEmpty());
}

TEST_F (SignInOverlay, TokenAnswerForAGoneOverlayIsDropped)
{
    server.setReply (profilePath, Reply::stalled());
    auto& o = make();
    SessionFixture::signIn (o.getSession(), "a.b.c", juce::Time::currentTimeMillis() + 600000, "r", juce::Time::currentTimeMillis() + 6000000);
    bool called = false;
    o.validateTokenAsync ([&called] (LoginUtilities::TokenCheck)
        { called = true; });
    // From here on, o dangles while the stalled request is still open. The flag belongs to the
    // test, so a late callback could still set it during the pump and be noticed.
    overlay.reset();
    pump (300);
    EXPECT_FALSE (called);
}

// Guards against a refresh at start storing a made-up expiry instead of the new token's own.
TEST_F (SignInOverlay, ExpiredSessionIsRenewedAtStartWithTheTokensOwnExpiry)
{
    const auto now = juce::Time::currentTimeMillis();
    {
        // This object is gone before make(), so the overlay has to take the session from the token
        // file.
        LoginUtilities before;
        // The access token ran out a minute ago but the refresh token has an hour left: the case
        // in which a renewal is both needed and possible.
        before.token = AccountTest::jwtExpiringAt (now - 60000);
        before.expirationTime = now - 60000;
        before.refreshToken = "refresh-1";
        before.refreshTokenExpirationTime = now + 3600000;
        before.saveTokenData ("Ada", "ada@example.com");
    }
    // A token's expiry counts in seconds, so the milliseconds are dropped: a now of 1700000000123
    // gives 1700000000 + 172800 seconds, or 1700172800000 ms. With them kept, the exact
    // comparisons below could fail.
    const auto renewedExpiry = (now / 1000 + 2 * 86400) * 1000; // two days, not seven
    const auto renewed = AccountTest::jwtExpiringAt (renewedExpiry);
    // Set before make(), because the renewal begins as the overlay starts.
    server.setReply (authPath + "refresh/", Reply::json (200, "{\"token\": \"" + renewed + "\"}"));

    auto& o = make();
    ASSERT_TRUE (pumpUntil ([&o, &renewed]
        { return o.getSession().token == renewed; }));
    pump();
    EXPECT_EQ (o.getSession().expirationTime, renewedExpiry);
    EXPECT_EQ (getCachedAccountText(), renewed);
    EXPECT_EQ (o.getStage(), AuthLandingOverlay::SignUpForm) << "a refresh never changes the stage";
    const auto stored = readStoredSession();
    EXPECT_EQ (stored.token, renewed);
    EXPECT_EQ (stored.expirationTime, renewedExpiry);
    // The reply holds no name, so the stored one must have been carried over from the old session.
    EXPECT_EQ (stored.fullName, "Ada");
}

TEST_F (SignInOverlay, ScreenshotsOfTheThreeModesInTwoThemes)
{
    // The default theme from SetUp comes first. Each round makes a new overlay after the theme is
    // chosen, so the overlay is built under it.
    for (const auto bright : { false, true })
    {
        if (bright)
            WidgetTest::useBrightTheme();
        auto& o = make();
        for (const auto& [stage, name] : { std::pair<int, const char*> { AuthLandingOverlay::SignUpForm, "signup" },
                 std::pair<int, const char*> { AuthLandingOverlay::LogInForm, "login" } })
        {
            o.setStage (stage);
            WidgetTest::savePng (WidgetTest::snapshot (page), juce::String ("overlay-") + name + (bright ? "-bright" : "-dark"), "signin");
        }
    }
}
