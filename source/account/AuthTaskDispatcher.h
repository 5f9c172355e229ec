#pragma once

#include "account/DispatcherListeners.h"
#include "account/TaskDispatcher.h"

#include <functional>

/** The dispatcher of every account operation and of the update check: two "Pool" threads.

    Each operation copies its arguments into one queued task and returns at once; the task
    sends one request to the account service and reports through the callback. Unless said
    otherwise the callback runs on the worker thread, without any lock held, and an empty
    callback is not called. No text handed to a callback holds a password, token, challenge or
    device code except the success texts meant to carry the tokens.

    Announces auth events ((kind, payload) pairs) to its listener registry on the message
    thread. Held through a shared pointer by SharedDispatchers, so that a posted event can keep
    it alive while it is delivered.
*/
class AuthTaskDispatcher : public TaskDispatcher,
                           public std::enable_shared_from_this<AuthTaskDispatcher>
{
public:
    /** Kinds of auth event. */
    enum EventKind
    {
        refreshSucceeded = 1, // {"token"}
        refreshFailed = 2,
        tokenRejected = 3,
        signedInStateChanged = 4, // {"isLoggedIn"}
        loginSucceeded = 5, // {"token", "refresh_token", "needs2FA"}
        loginFailed = 6 // {"errorMessage"}
    };

    /** What the service said of an access token. */
    enum class TokenCheck
    {
        valid,
        /** Refused by the service (a 4xx status or an error object): the session is over. */
        rejected,
        /** No answer that tells (no connection, a 5xx status, 407, 408 or 429, an unreadable
            reply): the session stays as it is. */
        unreachable
    };

    /** The outcome of a device-code request. */
    struct SocialAuthResult
    {
        bool success = false;
        /** 0 when no connection was made. */
        int statusCode = 0;
        juce::String accessToken;
        juce::String refreshToken;
        /** "two_factor_auth_contact_type", trimmed, lower case. */
        juce::String contactType;
        juce::String email;
        /** "apple", "google", "phone" … trimmed, lower case. */
        juce::String approvedVia;
        /** "authorization_pending", "slow_down", "expired_token", "access_denied",
            "network_error", "http_<status>" … */
        juce::String errorCode;
        juce::String errorMessage;
        juce::var response;
    };

    /** A device code handed out by the service. */
    struct DeviceCodeSession
    {
        /** The secret the polling device presents; never shown. */
        juce::String deviceCode;
        juce::String userCode;
        juce::String verificationUri;
        juce::String verificationUriComplete;
        /** Seconds between polls, at least 1. */
        int interval = 5;
        /** Lifetime in seconds, at least 30. */
        int expiresIn = 300;
    };

    using TextCallback = std::function<void (bool success, juce::String text)>;

    static constexpr int numThreads = 2;

    AuthTaskDispatcher();
    ~AuthTaskDispatcher() override;

    int addListener (DispatcherListeners::Listener listener) { return listeners.add (std::move (listener)); }
    void removeListener (int listenerId) { listeners.remove (listenerId); }

    /** Tells every listener on the message thread. Any thread. */
    void notifyListeners (int kind, const juce::var& payload) { listeners.notify (kind, payload); }

    /** Posts the event to the message thread and notifies there; dropped when this dispatcher
        has gone by then (or is not owned by a shared pointer). Any thread; returns at once. */
    void postAuthEvent (int kind, const juce::var& payload);

    //==============================================================================
    // Password sign-in and profile

    /** Signs in with e-mail and password. Success: a workerResultText of the tokens. Failure:
        "TWO_FACTOR_REQUIRED" (a challenge may then be pending), "Network error", the service's
        reason or "Login failed". */
    void login (const juce::String& email, const juce::String& password, TextCallback callback);

    /** Creates an account. Success (a 2xx object without "error" or "detail"): a
        workerResultText of the tokens, possibly empty. Failure: "Network error", the service's
        reason or "Signup failed". */
    void registerAccount (const juce::String& email, const juce::String& password, const juce::String& fullName,
        TextCallback callback);

    /** Renews the access token. Success: a workerResultText of the new tokens. Failure:
        "Failed to refresh token", whatever the cause. */
    void refreshToken (const juce::String& refreshToken, TextCallback callback);

    /** Asks the service whether the access token is still accepted. */
    void validateToken (const juce::String& accessToken, std::function<void (TokenCheck)> callback);

    /** Fetches the profile. The callback runs on the message thread with (true, profile), or
        (false, the service's error object or void). */
    void getProfile (const juce::String& accessToken, std::function<void (bool ok, juce::var reply)> callback);

    //==============================================================================
    // Two-factor sign-in

    /** Asks for a sign-in code: none when the service has just sent one with its challenge
        (success "sent"), "resend/" while a challenge is pending, else "login-send-code/". */
    void requestLoginTwoFactorCode (const juce::String& email, TextCallback callback);

    /** Sends the code the user typed. Success: a workerResultText of the session tokens. */
    void verifyLoginTwoFactorCode (const juce::String& email, const juce::String& code, TextCallback callback);

    /** Stores a pending challenge and clears the code-sent flag; the contact type is kept when
        both texts are empty. Any thread. */
    void setTwoFactorChallenge (const juce::String& challenge, const juce::String& contactType);
    bool hasTwoFactorChallenge() const;
    juce::String getTwoFactorContactType() const;

    //==============================================================================
    // Device-code sign-in (browser and phone)

    /** Asks for a device code. The callback gets (ok, session, error text). */
    void startDeviceCode (const juce::String& providerHint, const juce::String& client, const juce::String& deviceLabel,
        std::function<void (bool ok, DeviceCodeSession session, juce::String error)> callback);

    /** Polls once for the tokens of a device code. */
    void pollDeviceToken (const juce::String& deviceCode, std::function<void (SocialAuthResult)> callback);

private:
    void setTwoFactorContactType (const juce::String& contactType);
    /** Takes the pending challenge and marks its code as sent; returns the old code-sent flag. */
    bool takeChallengeForCodeRequest (juce::String& challenge);

    DispatcherListeners listeners;

    mutable juce::CriticalSection twoFactorLock;
    juce::String twoFactorContactType;
    juce::String twoFactorChallenge;
    bool twoFactorCodeSent = false;
};

/** The request shared by the device-code operations: path below
    "api/v1/authentication/oauth/", a body object (absent: GET) and a bearer token (may be
    empty). Blocks; worker thread. */
AuthTaskDispatcher::SocialAuthResult oauthRequest (const juce::String& path, const juce::var& body,
    const juce::String& bearerToken);

/** The service's approval page for a verification address and user code. */
juce::String approvalUrlFromVerificationUri (const juce::String& verificationUri, const juce::String& userCode);
