/*
 * Turns the replies to log-in, two-factor and sign-up requests into one stored session. All three
 * roads end in takeSessionOver, which fills the session, writes it to disk, starts the profile
 * request and moves to stage Finished; the profile answer later fills in name and address and
 * saves again. Replies are handled on the message thread through callAsync and a SafePointer, so
 * an answer that outlives the overlay is dropped. pendingLoginEmail ties the steps together:
 * requestLogin sets it, the two-factor calls send it, and takeSessionOver uses it to decide
 * whether the stored name still belongs to the account.
 */
#include "account/AccountClock.h"
#include "account/AccountRequestFraming.h"
#include "account/SharedDispatchers.h"
#include "ui/foundation/CachedAccountText.h"
#include "ui/signin/AuthLandingOverlay.h"
#include "ui/signin/AuthSignupDialog.h"
#include "ui/signin/TwoFactorAuthDialog.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

/** The value of the first key the object has, as text; empty when none. */
juce::String firstPresent (const juce::var& object, std::initializer_list<const char*> keys)
{
    auto* o = object.getDynamicObject();
    if (o == nullptr)
        return {};

    // The order of the keys is their priority, and presence decides, not content: with full_name
    // "" and name "Ann" the result is empty, because full_name is found first. Methods of the
    // object are passed over.
    for (const auto* key : keys)
        if (o->hasProperty (key) && ! o->getProperty (key).isMethod())
            return o->getProperty (key).toString();

    return {};
}

// A reply that is no JSON object, a missing key and an empty value all give an empty string, so
// callers need only one isEmpty test.
juce::String stringProperty (const juce::var& object, const char* key)
{
    auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (key) ? o->getProperty (key).toString() : juce::String();
}
} // namespace

void AuthLandingOverlay::requestLogin (const juce::String& email, const juce::String& password)
{
    // Stored before the request goes out, because the two-factor step and takeSessionOver read it
    // once the answer is there.
    pendingLoginEmail = email;

    juce::Component::SafePointer<AuthLandingOverlay> safe (this);
    // The outer callback only copies the SafePointer; it is looked into on the message thread,
    // where the overlay is also deleted, so it cannot vanish between the test and the call.
    loginUtilities.login (email, password, [safe] (bool ok, juce::String reply)
        { juce::MessageManager::callAsync ([safe, ok, reply]
              {
                  if (auto* overlay = safe.getComponent())
                      overlay->handleLoginResult (ok, reply); }); });
}

void AuthLandingOverlay::handleLoginResult (bool ok, const juce::String& reply)
{
    const auto object = parseUntrustedJson (reply);
    // Success needs both ok and a non-empty token. An ok reply without one is handled as a failure
    // below.
    const auto accessToken = ok ? stringProperty (object, "token") : juce::String();
    const auto succeeded = accessToken.isNotEmpty();

    // Runs for every outcome, a two-factor demand included, so the log-in button comes back. It
    // comes before takeSessionOver, which hides the dialog.
    if (signupDialog != nullptr)
        signupDialog->finishLogin (succeeded);

    if (succeeded)
    {
        takeSessionOver (accessToken, stringProperty (object, "refresh_token"));
        return;
    }

    // The body of an ok reply is not an error message, so the user gets the fixed text instead of
    // the raw reply.
    if (ok)
        showErrorCard (text ("landingoverlay_login_failed"));
    else if (reply == "TWO_FACTOR_REQUIRED")
        show2FADialog();
    else
        showErrorCard (reply.isEmpty() ? text ("landingoverlay_login_failed") : reply);
}

// Expects a non-empty access token, which the callers check; the refresh token may be empty.
void AuthLandingOverlay::takeSessionOver (const juce::String& accessToken, const juce::String& refresh)
{
    auto& s = loginUtilities;

    // Another account's name must not be stored beside this one's tokens.
    if (pendingLoginEmail.isNotEmpty() && ! pendingLoginEmail.equalsIgnoreCase (s.userEmailAddress))
    {
        // With an empty pendingLoginEmail this block is skipped, which is how the name and address
        // set by handleSignupSuccess survive.
        s.userFullName.clear();
        s.userEmailAddress = pendingLoginEmail;
    }

    s.token = accessToken;
    s.refreshToken = refresh;
    // Both fallback lifetimes are passed in seconds: 604800000 ms / 1000 = 604800 s for the access
    // token, 7776000 s for the refresh token.
    s.expirationTime = expiryFromTokenOrDefault (accessToken, (double) adoptedAccessTokenMs / 1000.0);
    s.refreshTokenExpirationTime = expiryFromTokenOrDefault (refresh, defaultRefreshTokenSeconds);
    setCachedAccountText (accessToken);
    if (! s.isLoggedIn())
        s.setLoggedIn (true);

    // On disk at once: a crash or a closed window before the profile answers keeps the sign-in.
    s.saveTokenData (s.userFullName, s.userEmailAddress);

    if (signupDialog != nullptr)
        signupDialog->setVisible (false);
    // Needs the token set above, since it returns at once without one. The stage changes last, so
    // whoever reacts to Finished finds the session already filled and saved.
    fetchUserProfileAndPersist();
    setStage (Finished);
}

void AuthLandingOverlay::showErrorCard (const juce::String& message)
{
    // showError is called without a null test, so the dialog must exist first.
    ensureSignupDialog();
    signupDialog->showError (message);
}

//==============================================================================
void AuthLandingOverlay::show2FADialog()
{
    // Climbs to the topmost ancestor, so the card is placed over the whole window content; without
    // a parent the overlay itself is the host.
    juce::Component* host = this;
    while (host->getParentComponent() != nullptr)
        host = host->getParentComponent();

    auto dispatcher = SharedDispatchers::instance().getAuthDispatcher();
    const auto contactType = dispatcher->getTwoFactorContactType();

    juce::Component::SafePointer<AuthLandingOverlay> safe (this);
    // The old card goes before the new one is built; the assignment alone would destroy it only
    // after showIn had returned, with both cards up for a while.
    twoFactorDialog.reset();
    twoFactorDialog = TwoFactorAuthDialog::showIn (
        *host, pendingLoginEmail,
        [safe] (const juce::String& code)
        {
            if (auto* overlay = safe.getComponent())
                overlay->verify2FACode (code);
        },
        [safe]
        {
            if (auto* overlay = safe.getComponent())
                overlay->twoFactorDialog.reset();
        },
        contactType);

    dispatcher->requestLoginTwoFactorCode (pendingLoginEmail, [safe] (bool ok, juce::String)
        {
            // The card is already open and waits for the code, so only a failed sending needs a
            // word to the user.
            if (ok)
                return;
            juce::MessageManager::callAsync ([safe]
                {
                    if (auto* overlay = safe.getComponent())
                        overlay->showErrorCard (text ("landingoverlay_send_code_failed")); }); });
}

void AuthLandingOverlay::verify2FACode (const juce::String& code)
{
    juce::Component::SafePointer<AuthLandingOverlay> safe (this);
    // Checked against the same address the code was requested for, so pendingLoginEmail must not
    // change while the card is open.
    SharedDispatchers::instance().getAuthDispatcher()->verifyLoginTwoFactorCode (pendingLoginEmail, code,
        [safe] (bool ok, juce::String reply)
        { juce::MessageManager::callAsync ([safe, ok, reply]
              {
                  if (auto* overlay = safe.getComponent())
                      overlay->handleTwoFactorResult (ok, reply); }); });
}

void AuthLandingOverlay::handleTwoFactorResult (bool ok, const juce::String& reply)
{
    if (! ok)
    {
        showErrorCard (reply.isEmpty() ? text ("landingoverlay_verification_failed") : reply);
        return;
    }

    const auto object = parseUntrustedJson (reply);
    // A reply that is not a JSON object is taken as the bare token. In an object access_token goes
    // before token, and the refresh token is then read from the same object; a bare token leaves
    // it empty.
    juce::String accessToken = reply;
    if (auto* o = object.getDynamicObject())
    {
        if (o->hasProperty ("access_token"))
            accessToken = o->getProperty ("access_token").toString();
        else if (o->hasProperty ("token"))
            accessToken = o->getProperty ("token").toString();
    }

    if (accessToken.isEmpty())
    {
        showErrorCard (text ("landingoverlay_verification_failed"));
        return;
    }

    takeSessionOver (accessToken, stringProperty (object, "refresh_token"));
}

void AuthLandingOverlay::handleSignupSuccess (const juce::String& reply, const juce::String& fullName, const juce::String& email)
{
    const auto object = parseUntrustedJson (reply);
    const auto accessToken = stringProperty (object, "token");

    // No usable token: the account exists, and the new user signs in with it.
    if (accessToken.isEmpty())
    {
        if (signupDialog != nullptr && signupDialog->getParentComponent() != nullptr)
            signupDialog->setMode (AuthSignupDialog::Mode::LogIn);
        return;
    }

    // The tokens belong to the account just made or approved: the name and address the session
    // still holds of an account signed out before must not be stored beside them.
    auto& s = loginUtilities;
    // An empty or different address replaces both name and address, even with empty values. The
    // same address, compared without regard to case, keeps the stored name unless a new one came
    // along.
    if (email.isEmpty() || ! email.equalsIgnoreCase (s.userEmailAddress))
    {
        s.userFullName = fullName;
        s.userEmailAddress = email;
    }
    else if (fullName.isNotEmpty())
    {
        s.userFullName = fullName;
    }

    // An address left from an earlier log-in attempt would make takeSessionOver overwrite the name
    // and address just set.
    pendingLoginEmail.clear();
    takeSessionOver (accessToken, stringProperty (object, "refresh_token"));
}

//==============================================================================
void AuthLandingOverlay::fetchUserProfileAndPersist()
{
    if (loginUtilities.token.isEmpty())
        return;

    juce::Component::SafePointer<AuthLandingOverlay> safe (this);
    // The token serves as the mark of the session that asked; the copy is needed because
    // loginUtilities.token may change before the answer arrives.
    const auto askedWith = loginUtilities.token;
    SharedDispatchers::instance().getAuthDispatcher()->getProfile (askedWith, [safe, askedWith] (bool ok, juce::var profile)
        { juce::MessageManager::callAsync ([safe, askedWith, ok, profile]
              {
                  // The profile of a session signed out or replaced meanwhile is another account's.
                  if (auto* overlay = safe.getComponent(); overlay != nullptr && overlay->loginUtilities.token == askedWith)
                      overlay->handleProfileResult (ok, profile); }); });
}

void AuthLandingOverlay::handleProfileResult (bool ok, const juce::var& profile)
{
    // A failed profile request undoes nothing: takeSessionOver has already saved the session with
    // the name and address known then.
    if (! ok || profile.getDynamicObject() == nullptr)
        return;

    const auto name = firstPresent (profile, { "full_name", "fullName", "name" });
    const auto email = firstPresent (profile, { "email", "user_email", "username" });
    const auto first = firstPresent (profile, { "first_name", "firstName" });
    const auto last = firstPresent (profile, { "last_name", "lastName" });

    auto& s = loginUtilities;
    if (email.isNotEmpty())
        s.userEmailAddress = email;

    // The full name goes before the parts. With first "Ann" and no last name, "Ann " is trimmed to
    // "Ann"; when no name is found at all, the stored one stays.
    if (name.isNotEmpty())
        s.userFullName = name;
    else if (first.isNotEmpty() || last.isNotEmpty())
        s.userFullName = (first + " " + last).trim();

    // A profile that arrives after a sign-out must not bring the session back.
    if (s.token.isNotEmpty())
        s.saveTokenData (s.userFullName, s.userEmailAddress);
}
