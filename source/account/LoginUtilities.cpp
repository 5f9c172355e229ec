/*
 * Keeps one signed-in session: its tokens, their expiry times and the timer that renews them.
 * Requests go to the shared dispatcher; answers that touch the session come back through
 * runOnMessageThread and a weak reference, so they are dropped once it is destroyed. Changes of
 * the signed-in state pass through setLoggedIn to applyLoggedIn, which updates flag, timer and
 * listeners together. The timer looks for tokens stored by another session before it asks for new
 * ones, and an answer about a token no longer in use is ignored.
 */
#include "account/LoginUtilities.h"

#include "account/AccountClock.h"
#include "account/AccountRequestFraming.h"
#include "account/SharedDispatchers.h"
#include "ui/foundation/CachedAccountText.h"

#include <atomic>
#include <cmath>

namespace
{
// One flag for the whole process, atomic so that isSignedInAnywhere can read it from any thread.
std::atomic<bool> globalSignedIn { false };

// Beyond the year 9999 an "exp" is not a time but damage (and would overflow the milliseconds).
constexpr double latestExpirySeconds = 253402300799.0;

std::shared_ptr<AuthTaskDispatcher> authDispatcher()
{
    return SharedDispatchers::instance().getAuthDispatcher();
}
} // namespace

// Runs the function before returning when already on the message thread, otherwise later; without
// a message manager it is dropped.
void runOnMessageThread (std::function<void()> function)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! function)
        return;

    if (mm->isThisTheMessageThread())
        function();
    else
        juce::MessageManager::callAsync (std::move (function));
}

// Reads the expiry from the middle part and does not check the signature, so the result serves for
// timing only. An exp of 1700000000.9 gives 1700000000000; on false, out keeps its old value.
bool parseJwtExpiryMillis (const juce::String& token, juce::int64& out)
{
    juce::StringArray parts;
    parts.addTokens (token, ".", {});
    if (parts.size() != 3)
        return false;

    // JWTs use the URL alphabet of Base64 without padding, which is turned back here: a payload of
    // 10 characters gets two "=" to reach 12.
    auto payload = parts[1].replaceCharacter ('-', '+').replaceCharacter ('_', '/');
    while (payload.length() % 4 != 0)
        payload << "=";

    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, payload))
        return false;

    const auto claims = parseUntrustedJson (decoded.toUTF8());
    const auto exp = ReplyFields::number (claims, "exp");
    if (! exp.has_value())
        return false;

    const auto seconds = std::trunc (*exp);
    if (seconds < 1.0 || seconds > latestExpirySeconds)
        return false;

    out = static_cast<juce::int64> (seconds) * 1000;
    return true;
}

// For a token without a readable exp the lifetime is assumed: 3600 seconds give now plus 3,600,000
// ms. An empty token gets a future time as well, which is why isTokenExpired tests for it
// separately.
juce::int64 expiryFromTokenOrDefault (const juce::String& token, double defaultSeconds)
{
    juce::int64 expiry = 0;
    if (parseJwtExpiryMillis (token, expiry))
        return expiry;
    return accountNowMs() + static_cast<juce::int64> (defaultSeconds * 1000.0);
}

LoginUtilities::LoginUtilities() = default;

LoginUtilities::~LoginUtilities()
{
    // Cleared first, so answers still on their way find a null reference. stopTimer is called
    // directly, because stopRefreshTimer might only post the stop.
    masterReference.clear();
    stopTimer();
}

bool LoginUtilities::isSignedInAnywhere() noexcept
{
    return globalSignedIn.load();
}

bool LoginUtilities::isTokenExpired() const
{
    return token.isEmpty() || expirationTime < accountNowMs();
}

void LoginUtilities::login (const juce::String& email, const juce::String& password, std::function<void (bool, juce::String)> callback)
{
    juce::WeakReference<LoginUtilities> weak (this);
    authDispatcher()->login (email, password, [weak, callback] (bool ok, juce::String text)
        { runOnMessageThread ([weak, callback, ok, text]
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;

                  if (ok)
                  {
                      self->token = ReplyFields::credential (parseUntrustedJson (text), "token").value_or (juce::String());
                      self->expirationTime = expiryFromTokenOrDefault (self->token, defaultAccessTokenSeconds);
                      self->setLoggedIn (true);
                  }
                  else
                  {
                      // Also reached for "TWO_FACTOR_REQUIRED": the session counts as signed out
                      // while the code step is open.
                      self->setLoggedIn (false);
                  }

                  if (callback)
                      callback (ok, text); }); });
}

// Touches no session state, so it needs no weak reference and the callback comes even after this
// object has gone.
void LoginUtilities::signup (const juce::String& fullName, const juce::String& email, const juce::String& password,
    std::function<void (bool, juce::String)> callback)
{
    authDispatcher()->registerAccount (email, password, fullName, [callback] (bool ok, juce::String text)
        { runOnMessageThread ([callback, ok, text]
              {
                  if (callback)
                      callback (ok, text); }); });
}

void LoginUtilities::refreshAccessToken (std::function<void (bool, juce::String)> callback)
{
    juce::WeakReference<LoginUtilities> weak (this);
    const auto used = refreshToken;
    authDispatcher()->refreshToken (used, [weak, callback, used] (bool ok, juce::String text)
        { runOnMessageThread ([weak, callback, used, ok, text]
              {
                  if (auto* self = weak.get())
                      self->handleRefreshResult (ok, text, used, callback); }); });
}

void LoginUtilities::handleRefreshResult (bool ok, const juce::String& text, const juce::String& usedRefreshToken,
    const std::function<void (bool, juce::String)>& callback)
{
    const juce::String failed ("Failed to refresh token");

    // Signed out (or renewed otherwise) while this refresh ran: its tokens belong to a session
    // that has ended, and storing them would undo the sign-out.
    if (usedRefreshToken != refreshToken)
    {
        if (callback)
            callback (false, failed);
        return;
    }

    const auto reply = parseUntrustedJson (text);
    const auto newToken = ok ? ReplyFields::credential (reply, "token").value_or (juce::String()) : juce::String();

    // A failed refresh, whether refused or offline, leaves the file as it is; the session takes
    // over only what another session stored after renewing it first.
    if (newToken.isEmpty())
    {
        if (adoptTokensRenewedElsewhere())
        {
            if (callback)
                callback (true, token);
            return;
        }
        // After ok the text is JSON rather than a message, so the fixed wording replaces it.
        if (callback)
            callback (false, ok ? failed : text);
        return;
    }

    // Without a new refresh token in the reply the old one and its expiry time stay in use.
    if (const auto newRefresh = ReplyFields::credential (reply, "refresh_token"))
    {
        refreshToken = *newRefresh;
        refreshTokenExpirationTime = expiryFromTokenOrDefault (refreshToken, defaultRefreshTokenSeconds);
    }
    token = newToken;
    expirationTime = expiryFromTokenOrDefault (token, defaultAccessTokenSeconds);

    // applyLoggedIn empties the cached text at sign-out; a late renewal must not fill it again.
    if (loggedIn)
        setCachedAccountText (token);

    // Gets only the name and email as arguments, so the token members have to be up to date before
    // it.
    saveTokenData (userFullName, userEmailAddress);

    if (callback)
        callback (true, token);
}

void LoginUtilities::validateToken (std::function<void (TokenCheck)> callback)
{
    // Answered without a request; on the message thread the callback runs before this method
    // returns.
    if (token.isEmpty() || isTokenExpired())
    {
        runOnMessageThread ([callback]
            {
                if (callback)
                    callback (TokenCheck::rejected); });
        return;
    }

    juce::WeakReference<LoginUtilities> weak (this);
    const auto validated = token;
    authDispatcher()->validateToken (validated, [weak, callback, validated] (TokenCheck check)
        { runOnMessageThread ([weak, callback, validated, check]
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;

                  self->handleValidationResult (check, validated);
                  if (callback)
                      callback (check); }); });
}

void LoginUtilities::handleValidationResult (TokenCheck check, const juce::String& validatedToken)
{
    // A refresh may have replaced the token while it was being checked; the answer is then
    // about a token the session no longer uses.
    if (validatedToken != token)
        return;

    // Unreachable changes nothing, so a user who is offline stays signed in. The loggedIn test
    // spares a repeated event and timer start.
    if (check == TokenCheck::rejected)
        setLoggedIn (false);
    else if (check == TokenCheck::valid && ! loggedIn && token.isNotEmpty())
        setLoggedIn (true);
}

void LoginUtilities::setLoggedIn (bool shouldBeLoggedIn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager only the process-wide flag changes; loggedIn, the timer and the
    // listeners are left alone.
    if (mm == nullptr)
    {
        globalSignedIn.exchange (shouldBeLoggedIn);
        return;
    }

    if (mm->isThisTheMessageThread())
    {
        applyLoggedIn (shouldBeLoggedIn);
        return;
    }

    juce::WeakReference<LoginUtilities> weak (this);
    juce::MessageManager::callAsync ([weak, shouldBeLoggedIn]
        {
            if (auto* self = weak.get())
                self->applyLoggedIn (shouldBeLoggedIn); });
}

void LoginUtilities::applyLoggedIn (bool shouldBeLoggedIn)
{
    globalSignedIn.exchange (shouldBeLoggedIn);
    loggedIn = shouldBeLoggedIn;

    if (shouldBeLoggedIn)
    {
        refreshing = false;
        startRefreshTimer();
    }
    else
    {
        setCachedAccountText ({});
        stopRefreshTimer();
    }

    // Posted last, so a listener that asks for the state finds the new one.
    auto* payload = new juce::DynamicObject();
    payload->setProperty ("isLoggedIn", shouldBeLoggedIn);
    authDispatcher()->postAuthEvent (AuthTaskDispatcher::signedInStateChanged, juce::var (payload));
}

void LoginUtilities::startRefreshTimer()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    if (mm->isThisTheMessageThread())
    {
        startTimer (refreshTimerPeriodMs);
        return;
    }

    juce::WeakReference<LoginUtilities> weak (this);
    juce::MessageManager::callAsync ([weak]
        {
            if (auto* self = weak.get())
                self->startTimer (refreshTimerPeriodMs); });
}

void LoginUtilities::stopRefreshTimer()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    if (mm->isThisTheMessageThread())
    {
        stopTimer();
        return;
    }

    juce::WeakReference<LoginUtilities> weak (this);
    juce::MessageManager::callAsync ([weak]
        {
            if (auto* self = weak.get())
                self->stopTimer(); });
}

void LoginUtilities::timerCallback()
{
    if (refreshing || ! loggedIn || refreshToken.isEmpty())
        return;

    const auto now = accountNowMs();
    const auto isDue = [this, now]
    {
        // With a margin of 60 seconds, 45,000 ms left gives 45 <= 60 and is due; an expired token
        // gives a negative number and is due too. The members are read on each call, so the second
        // call judges the adopted tokens.
        return now >= refreshTokenExpirationTime || static_cast<double> (expirationTime - now) * 0.001 <= refreshMarginSeconds;
    };
    if (! isDue())
        return;

    // Another session of this user may have renewed it already; the service may refuse a second
    // renewal with the refresh token it has replaced.
    if (adoptTokensRenewedElsewhere() && ! isDue())
        return;

    // Tested after the adoption, so tokens stored by another session can still save this one.
    if (now >= refreshTokenExpirationTime)
    {
        setLoggedIn (false);
        return;
    }

    // Set before the request, so later ticks do not send the same refresh token again while it
    // runs.
    refreshing = true;
    juce::WeakReference<LoginUtilities> weak (this);
    // The outcome is ignored: after a failure the session stays signed in and a later tick tries
    // again, until the refresh token expires.
    refreshAccessToken ([weak] (bool, juce::String)
        {
            if (auto* self = weak.get())
                self->refreshing = false; });
}
