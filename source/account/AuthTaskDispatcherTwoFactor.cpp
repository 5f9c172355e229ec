/*
 * Handles the code step of a sign-in along one of two routes. With a challenge left by login,
 * requests carry it as the bearer token and go to resend/ or exchange/; without one, the email
 * address identifies the user and they go to login-send-code/ or verify-code/. The challenge and
 * its sent flag are state shared with login, cleared here under twoFactorLock. They outlive a
 * wrong code or a lost connection, but not a received token or a final refusal.
 */
#include "account/AccountHttp.h"
#include "account/AccountRequestFraming.h"
#include "account/AccountServiceSettings.h"
#include "account/AuthTaskDispatcher.h"

namespace
{
AccountHttpRequest twoFactorPost (const juce::String& subPath, const juce::String& body, const juce::StringArray& lines)
{
    AccountHttpRequest request;
    request.address = twoFactorUrl (subPath);
    request.method = "POST";
    request.headerLines = clientHeaderLines();
    request.headerLines.addArray (lines);
    request.body = body;
    request.timeoutMs = getAccountServiceSettings().requestTimeoutMs;
    request.redirectsToFollow = 0;
    return request;
}

// The status alone is not enough: a 200 reply with a detail member is a failure.
bool isTwoFactorSuccess (const AccountHttpReply& reply)
{
    return reply.connected && reply.isSuccessStatus() && isJsonObject (reply.json)
           && ! reply.json.hasProperty ("error") && ! reply.json.hasProperty ("detail");
}
} // namespace

// The text on success is either "sent" or the service's own message, which may be empty, so
// callers should go by the flag.
void AuthTaskDispatcher::requestLoginTwoFactorCode (const juce::String& email, TextCallback callback)
{
    queueTask ([this, email, callback = std::move (callback)]
        {
            juce::String challenge;
            const auto codeWasSent = takeChallengeForCodeRequest (challenge);

            // The service sends the first code together with its challenge.
            if (challenge.isNotEmpty() && ! codeWasSent)
            {
                if (callback)
                    callback (true, "sent");
                return;
            }

            // The challenge already identifies the sign-in, so the email goes out only on the
            // route without one.
            const auto request = challenge.isNotEmpty()
                                     ? twoFactorPost ("resend/", "{}", { "Accept: application/json", "Authorization: Bearer " + challenge, "Content-Type: application/json" })
                                     : twoFactorPost ("login-send-code/", jsonObjectText ({ { "email", email } }), { "Accept: application/json", "Content-Type: application/json" });
            const auto reply = sendAccountRequest (request);

            if (! callback)
                return;
            if (! reply.connected)
                return callback (false, "Network error");
            if (isTwoFactorSuccess (reply))
                return callback (true, ReplyFields::text (reply.json, "message").value_or (juce::String()));
            callback (false, replyErrorText (reply.json, "2FA request failed")); });
}

// Gives the callback the tokens as JSON text; storing them and changing the signed-in state are
// left to the caller.
void AuthTaskDispatcher::verifyLoginTwoFactorCode (const juce::String& email, const juce::String& code, TextCallback callback)
{
    queueTask ([this, email, code, callback = std::move (callback)]
        {
            juce::String challenge;
            takeChallengeForCodeRequest (challenge);
            // Fixed here for the whole task: a login that stores a new challenge while the request
            // runs does not change the route.
            const auto onChallengeRoad = challenge.isNotEmpty();

            juce::StringArray lines { "Content-Type: application/json", "Accept: application/json" };
            if (onChallengeRoad)
                lines.add ("Authorization: Bearer " + challenge);

            const auto reply = sendAccountRequest (onChallengeRoad
                                                       ? twoFactorPost ("exchange/", jsonObjectText ({ { "code", code.trim() } }), lines)
                                                       : twoFactorPost ("verify-code/", jsonObjectText ({ { "email", email }, { "verification_code", code } }), lines));

            // Clears the challenge this request used, unless a new sign-in has replaced it.
            const auto endChallenge = [this, &challenge]
            {
                // Test and clearing sit under one lock; otherwise a new challenge could arrive
                // between them and be wiped.
                const juce::ScopedLock sl (twoFactorLock);
                if (twoFactorChallenge == challenge)
                {
                    twoFactorChallenge.clear();
                    twoFactorCodeSent = false;
                }
            };

            // A lost connection says nothing about the code, so the challenge stays and the same
            // code can be sent again.
            if (! reply.connected)
            {
                if (callback)
                    callback (false, "Network error");
                return;
            }

            if (isTwoFactorSuccess (reply))
            {
                // Only a token member counts: the reply text itself is never a token.
                const auto rawToken = ReplyFields::text (reply.json, "token");
                auto accessToken = rawToken.has_value() ? normaliseAccessToken (*rawToken) : juce::String();
                if (accessToken.isEmpty())
                    accessToken = ReplyFields::credential (reply.json, "access_token").value_or (juce::String());

                auto refresh = ReplyFields::credential (reply.json, "refresh_token").value_or (juce::String());
                // The raw token text is a second source for the refresh token, which is why it is
                // kept beside the normalised one.
                if (refresh.isEmpty() && rawToken.has_value())
                    refresh = extractRefreshToken (*rawToken);

                if (accessToken.isEmpty())
                {
                    if (callback)
                        callback (false, "Sign-in could not be completed. Please update the app.");
                    return;
                }

                // Ended before the callback, so a code request made from there does not pick up
                // the used challenge.
                if (onChallengeRoad)
                    endChallenge();
                if (callback)
                    callback (true, workerResultText (accessToken, refresh));
                return;
            }

            // A reply that is no JSON object yields an empty code and so counts as a final
            // refusal.
            const auto detail = isJsonObject (reply.json) ? reply.json["detail"] : juce::var();
            const auto errorCode = ReplyFields::text (detail, "code").value_or (juce::String());
            // After a wrong or missing code the user may try again; any other refusal ends it.
            if (onChallengeRoad && errorCode != "code_invalid" && errorCode != "code_required")
                endChallenge();

            if (callback)
                callback (false, replyErrorText (reply.json, "2FA verification failed")); });
}
