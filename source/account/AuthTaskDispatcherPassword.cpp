/*
 * Sends the account calls that rest on a password or a token. Each method queues a task that waits
 * for one reply, sorts it into an outcome and reports it. Login, refresh and a rejected token are
 * told to the listeners first and then to the callback; registration and profile use the callback
 * alone. A login that needs a second factor may leave a challenge in the dispatcher, where the
 * two-factor methods pick it up.
 */
#include "account/AccountHttp.h"
#include "account/AccountRequestFraming.h"
#include "account/AuthTaskDispatcher.h"

namespace
{
const juce::String networkError { "Network error" };
const juce::String twoFactorRequired { "TWO_FACTOR_REQUIRED" };

juce::var objectOf (std::initializer_list<std::pair<juce::Identifier, juce::var>> members)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        object->setProperty (name, value);
    return juce::var (object);
}

// Presence alone counts, so a reply of {"error": null} is an error too.
bool hasErrorMember (const juce::var& reply)
{
    return reply.hasProperty ("detail") || reply.hasProperty ("error");
}

/** 407 (a proxy's own sign-in), 408 (request time-out), 429 (too many requests): refusals of
    the request, not of the token. */
bool isNoVerdictStatus (int status)
{
    return status == 407 || status == 408 || status == 429;
}

/** A 2xx object without "error" or "detail". */
bool isAcceptedReply (const AccountHttpReply& reply)
{
    return reply.connected && reply.isSuccessStatus() && isJsonObject (reply.json) && ! hasErrorMember (reply.json);
}

// Gives an empty string for an absent member; login relies on that when it takes a non-empty
// contact type as a demand for a second factor.
juce::String lowerCaseText (const juce::var& reply, const juce::Identifier& name)
{
    return ReplyFields::text (reply, name).value_or (juce::String()).trim().toLowerCase();
}

/** The access token of a reply's "token" member, or empty. */
juce::String accessTokenOf (const juce::var& reply)
{
    const auto raw = ReplyFields::text (reply, "token");
    return raw.has_value() ? normaliseAccessToken (*raw) : juce::String();
}
} // namespace

// Reports false with "TWO_FACTOR_REQUIRED" when a code is still needed, so callers must compare
// the text before treating false as a refusal. The listeners get loginFailed in that case too.
void AuthTaskDispatcher::login (const juce::String& email, const juce::String& password, TextCallback callback)
{
    queueTask ([this, email, password, callback = std::move (callback)]
        {
            const auto fail = [this, &callback] (const juce::String& text)
            {
                notifyListeners (loginFailed, objectOf ({ { "errorMessage", text } }));
                if (callback)
                    callback (false, text);
            };

            const auto reply = sendAccountRequest (makeAccountPost ("api/v1/authentication/auth/login/",
                jsonObjectText ({ { "email", email }, { "password", password } })));
            if (! reply.connected)
                return fail (networkError);

            const auto& json = reply.json;
            const auto challenge = ReplyFields::credential (json, "challenge");
            if (reply.statusCode == 202 && challenge.has_value())
            {
                // Stored before the report, so a listener or callback that asks for a code
                // straight away finds the challenge.
                setTwoFactorChallenge (*challenge, lowerCaseText (json, "contact_type"));
                return fail (twoFactorRequired);
            }

            if (const auto accessToken = accessTokenOf (json); accessToken.isNotEmpty())
            {
                // A token in the reply makes an older challenge obsolete; left in place, it would
                // send the next code check down the exchange/ route.
                setTwoFactorChallenge ({}, {});
                auto refresh = refreshTokenFromCookies (reply.responseHeaders);
                if (refresh.isEmpty())
                    refresh = ReplyFields::credential (json, "refresh_token").value_or (juce::String());

                const auto contactType = lowerCaseText (json, "two_factor_auth_contact_type");
                setTwoFactorContactType (contactType);
                // Neither token is handed out on this path: the sign-in is complete only once the
                // code has been checked.
                if (contactType.isNotEmpty())
                    return fail (twoFactorRequired);

                notifyListeners (loginSucceeded, objectOf ({ { "token", accessToken }, { "refresh_token", refresh }, { "needs2FA", false } }));
                if (callback)
                    callback (true, workerResultText (accessToken, refresh));
                return;
            }

            fail (failedReplyText (json, "Login failed", true)); });
}

// The password is sent as its own confirmation, so comparing two typed entries is up to the
// caller. On success either token in the callback's text may be empty.
void AuthTaskDispatcher::registerAccount (const juce::String& email, const juce::String& password,
    const juce::String& fullName, TextCallback callback)
{
    queueTask ([email, password, fullName, callback = std::move (callback)]
        {
            const auto reply = sendAccountRequest (makeAccountPost ("api/v1/authentication/auth/register/",
                jsonObjectText ({ { "email", email }, { "password", password }, { "confirm_password", password }, { "full_name", fullName } })));

            // The request has already gone out by now; without a callback only the report is lost.
            if (! callback)
                return;
            if (! reply.connected)
                return callback (false, networkError);

            // A created account is a 2xx answer; an error page is not, whatever it holds.
            if (isAcceptedReply (reply))
                return callback (true, workerResultText (ReplyFields::credential (reply.json, "token").value_or (juce::String()),
                                           ReplyFields::credential (reply.json, "refresh_token").value_or (juce::String())));

            callback (false, failedReplyText (reply.json, "Signup failed", false)); });
}

// The refresh token travels as a cookie beside an empty JSON object. Each failure gives the same
// text, so the caller cannot tell a refusal from a lost connection.
void AuthTaskDispatcher::refreshToken (const juce::String& refreshToken, TextCallback callback)
{
    queueTask ([this, refreshToken, callback = std::move (callback)]
        {
            const auto reply = sendAccountRequest (makeAccountPost ("api/v1/authentication/auth/refresh/", "{}",
                { "Cookie: refresh_token=" + refreshToken }));

            const auto accessToken = reply.connected ? accessTokenOf (reply.json) : juce::String();
            if (accessToken.isEmpty())
            {
                notifyListeners (refreshFailed, {});
                if (callback)
                    callback (false, "Failed to refresh token");
                return;
            }

            const auto refresh = ReplyFields::credential (reply.json, "refresh_token").value_or (juce::String());
            // Listeners get the access token alone; a new refresh token reaches just the callback.
            notifyListeners (refreshSucceeded, objectOf ({ { "token", accessToken } }));
            if (callback)
                callback (true, workerResultText (accessToken, refresh)); });
}

void AuthTaskDispatcher::validateToken (const juce::String& accessToken, std::function<void (TokenCheck)> callback)
{
    queueTask ([this, accessToken, callback = std::move (callback)]
        {
            // Unreachable is the starting point, so a reply that fits no case below, such as a
            // bare 302 or a 200 with an HTML page, is not held against the token. By the same
            // tests 401 and 404 reject it, while 429 and 503 do not.
            auto check = TokenCheck::unreachable;

            // A token that cannot stand in a header can never be accepted.
            if (! isHeaderSafe (accessToken))
            {
                check = TokenCheck::rejected;
            }
            else
            {
                const auto reply = sendAccountRequest (makeAuthorisedGet ("api/v1/profile/", accessToken));
                // Only the service's refusal ends a session; no connection, a server fault, an
                // unreadable answer (a captive portal's page), a proxy that wants its own sign-in,
                // a time-out or a rate limit say nothing about the token.
                if (! reply.connected || reply.statusCode >= 500 || isNoVerdictStatus (reply.statusCode))
                    check = TokenCheck::unreachable;
                else if (reply.isClientErrorStatus() || (isJsonObject (reply.json) && hasErrorMember (reply.json)))
                    check = TokenCheck::rejected;
                else if (isAcceptedReply (reply))
                    check = TokenCheck::valid;
            }

            // Valid and unreachable are told to the callback alone.
            if (check == TokenCheck::rejected)
                notifyListeners (tokenRejected, {});
            if (callback)
                callback (check); });
}

// Unlike the other calls here, this one moves its callback to the message thread itself. With ok
// false the var may still hold the service's error reply; without a connection it is void.
void AuthTaskDispatcher::getProfile (const juce::String& accessToken, std::function<void (bool, juce::var)> callback)
{
    queueTask ([accessToken, callback = std::move (callback)]
        {
            const auto reply = sendAccountRequest (makeAuthorisedGet ("api/v1/profile/", accessToken));
            if (! callback)
                return;

            const auto ok = isAcceptedReply (reply);
            const auto result = reply.connected ? reply.json : juce::var();
            juce::MessageManager::callAsync ([callback, ok, result]
                { callback (ok, result); }); });
}
