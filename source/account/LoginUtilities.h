#pragma once

#include "account/AuthTaskDispatcher.h"

#include <juce_events/juce_events.h>

#include <functional>

/** The signed-in session of one owner: the two tokens with their expiry times (milliseconds
    since the Unix epoch), the user's name and e-mail address, the first-run flags of the token
    file, and a refresh timer that renews the access token before it runs out.

    The session talks to the service only through the shared AuthTaskDispatcher and carries
    every result back to the message thread; a result that arrives after the session was
    destroyed is dropped. Each session keeps its own signed-in state: another session's sign-out
    or failed sign-in does not stop this one's renewal. Only a refusal by the service ends a
    session; no connection or a server fault leaves session, tokens and file as they are.

    Lives on the message thread; startRefreshTimer, stopRefreshTimer and setLoggedIn may be
    called from any thread (they post themselves).
*/
class LoginUtilities : public juce::Timer
{
public:
    using TokenCheck = AuthTaskDispatcher::TokenCheck;

    LoginUtilities();
    ~LoginUtilities() override;

    juce::String token;
    juce::String refreshToken;
    juce::int64 expirationTime = 0;
    juce::int64 refreshTokenExpirationTime = 0;
    juce::String userFullName;
    juce::String userEmailAddress;
    bool cloudSyncMode = true;
    bool autoSyncEnabled = true;
    bool onboardingCompleted = false;
    bool termsAccepted = true;
    bool walkthroughCompleted = false;

    /** Signs in with e-mail and password; on success the access token is taken over and the
        session signed in, on failure it is signed out. The callback gets the dispatcher's
        (ok, text) unchanged. */
    void login (const juce::String& email, const juce::String& password, std::function<void (bool, juce::String)> callback);

    /** Creates an account; the session does not change. The callback arrives even when the
        session has gone. */
    void signup (const juce::String& fullName, const juce::String& email, const juce::String& password,
        std::function<void (bool, juce::String)> callback);

    /** Renews the access token with the refresh token; on success the tokens, expiry times,
        token file and (while signed in) the cached account text are updated. A failed renewal
        takes over the tokens another session of this user stored after renewing this session
        first, else changes nothing; the answer to a refresh token that the session no longer
        holds (it signed out meanwhile) is dropped. The callback gets (true, new access token) or
        (false, reason). */
    void refreshAccessToken (std::function<void (bool, juce::String)> callback);

    /** Asks the service about the access token. Rejected: signed out. Valid: signed in.
        Unreachable: nothing changes. Without an unexpired token nothing is sent and the callback
        gets rejected (at once when called on the message thread). */
    void validateToken (std::function<void (TokenCheck)> callback);

    /** Signs the session in (starting the refresh timer) or out (stopping it and clearing the
        cached account text); the tokens stay. Posts the signed-in event every time. */
    void setLoggedIn (bool shouldBeLoggedIn);

    /** Whether this session is signed in. Message thread. */
    bool isLoggedIn() const noexcept { return loggedIn; }

    /** Whether any session of the process signed in last (the process-wide flag). Any thread. */
    static bool isSignedInAnywhere() noexcept;

    /** True when the access token is empty or its expiry lies before now. */
    bool isTokenExpired() const;

    /** The periodic refresh check (every 300 s while signed in). Public for tests. */
    void timerCallback() override;

    void startRefreshTimer();
    void stopRefreshTimer();
    bool isRefreshTimerRunning() const { return isTimerRunning(); }

    /** Whether a refresh started by the timer is in flight. */
    bool isRefreshing() const noexcept { return refreshing; }

    /** Reads the token file (see the .cpp). True when the session is usable: signed in with an
        unexpired access token, or refreshable with an unexpired refresh token. */
    bool loadTokenData();

    /** Writes the session to the token file with the given name and address. False when it could
        not be written (the tokens then stay in memory only; nothing is stored in clear text). */
    bool saveTokenData (const juce::String& fullName, const juce::String& emailAddress);

    /** Ends the session: clears tokens, expiry times and the cached account text, replaces the
        token file by its signed-out form ({"cloudSyncMode"}) and signs out. False when the file
        could not be replaced, in which case it is deleted so that no session survives. */
    bool signOutAndResetTokenFile();

    static constexpr int refreshTimerPeriodMs = 300000;
    static constexpr double refreshMarginSeconds = 120.0;
    static constexpr double defaultAccessTokenSeconds = 2592000.0; // 30 days
    static constexpr double defaultRefreshTokenSeconds = 7776000.0; // 90 days

private:
    void applyLoggedIn (bool shouldBeLoggedIn);
    void handleRefreshResult (bool ok, const juce::String& text, const juce::String& usedRefreshToken,
        const std::function<void (bool, juce::String)>& callback);
    /** Takes over the tokens that another session or program of this user stored after renewing
        the session this one holds (the service may hand out a new refresh token with each
        renewal, and refuse the old one). True when it did. */
    bool adoptTokensRenewedElsewhere();
    void handleValidationResult (TokenCheck check, const juce::String& validatedToken);

    bool loggedIn = false;
    bool refreshing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LoginUtilities)
    JUCE_DECLARE_NON_COPYABLE (LoginUtilities)
};

/** The expiry ("exp", a number of seconds) of a token in its three-part signed form, in ms.
    The signature is not checked. False for any other form or an unusable "exp". */
bool parseJwtExpiryMillis (const juce::String& token, juce::int64& out);

/** parseJwtExpiryMillis, else now + defaultSeconds. */
juce::int64 expiryFromTokenOrDefault (const juce::String& token, double defaultSeconds);

/** Runs the function on the message thread: at once when called there, else posted; dropped
    when there is no message manager. */
void runOnMessageThread (std::function<void()> function);
