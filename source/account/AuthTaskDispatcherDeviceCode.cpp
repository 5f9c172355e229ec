/*
 * Runs a sign-in by device code. startDeviceCode obtains the codes and pollDeviceToken later
 * trades the device code for tokens; both queue a task that calls oauthRequest, which waits for
 * the reply and folds network, HTTP and service errors into one result. That result counts a 2xx
 * reply without a token as a success, so each caller adds its own test for the member it needs.
 */
#include "account/AccountHttp.h"
#include "account/AccountRequestFraming.h"
#include "account/AccountServiceSettings.h"
#include "account/AuthTaskDispatcher.h"

#include <limits>

namespace
{
juce::String trimmedLowerCase (const juce::var& reply, const juce::Identifier& name)
{
    return ReplyFields::text (reply, name).value_or (juce::String()).trim().toLowerCase();
}

// Fills only what is still empty, so a code or message from the service survives. Status 0 stands
// for a request that got no answer; a 503 without details becomes "http_503" and "HTTP 503".
void markFailedWithoutCode (AuthTaskDispatcher::SocialAuthResult& result)
{
    if (result.errorCode.isEmpty())
        result.errorCode = result.statusCode == 0 ? juce::String ("network_error") : "http_" + juce::String (result.statusCode);
    if (result.errorMessage.isEmpty())
        result.errorMessage = result.statusCode == 0 ? juce::String ("Network error") : "HTTP " + juce::String (result.statusCode);
}
} // namespace

// Waits for the reply, so it belongs inside a queued task. Only a JSON object as body turns the
// request into a POST.
AuthTaskDispatcher::SocialAuthResult oauthRequest (const juce::String& path, const juce::var& body, const juce::String& bearerToken)
{
    AuthTaskDispatcher::SocialAuthResult result;

    AccountHttpRequest request;
    request.address = accountAddress ("api/v1/authentication/oauth/" + path);
    request.headerLines = clientHeaderLines();
    request.headerLines.add ("Accept: application/json");
    if (isJsonObject (body))
    {
        request.method = "POST";
        request.body = juce::JSON::toString (body, true);
        request.headerLines.add ("Content-Type: application/json");
    }
    if (bearerToken.isNotEmpty())
        request.headerLines.add ("Authorization: Bearer " + bearerToken);
    request.timeoutMs = getAccountServiceSettings().deviceCodeTimeoutMs;
    request.redirectsToFollow = 0;

    const auto reply = sendAccountRequest (request);
    if (! reply.connected)
    {
        markFailedWithoutCode (result);
        return result;
    }

    result.statusCode = reply.statusCode;
    result.response = reply.json;
    const auto& json = reply.json;

    if (isJsonObject (json) && json.hasProperty ("detail"))
    {
        const auto detail = json["detail"];
        if (auto code = ReplyFields::text (detail, "code"))
            result.errorCode = *code;
        if (auto message = ReplyFields::text (detail, "message"))
            result.errorMessage = *message;
        if (result.errorMessage.isEmpty())
            result.errorMessage = errorValueToText (detail);
    }

    // A top-level error wins over the code from detail but not over its message: code "a", message
    // "b" and error "c" give code "c" with message "b".
    if (auto error = ReplyFields::text (json, "error"))
    {
        result.errorCode = *error;
        if (result.errorMessage.isEmpty())
            result.errorMessage = *error;
    }

    // The usable token alone decides here: a 200 reply whose token normalises to nothing leaves
    // success false and ends as "http_200" unless the service gave a code.
    if (reply.isSuccessStatus() && isJsonObject (json) && json.hasProperty ("token"))
    {
        const auto raw = ReplyFields::text (json, "token");
        result.accessToken = raw.has_value() ? normaliseAccessToken (*raw) : juce::String();
        result.refreshToken = ReplyFields::credential (json, "refresh_token").value_or (juce::String());
        result.contactType = trimmedLowerCase (json, "two_factor_auth_contact_type");
        result.email = ReplyFields::text (json["user"], "email").value_or (juce::String()).trim();
        result.success = result.accessToken.isNotEmpty();
    }
    else if (reply.isSuccessStatus() && result.errorCode.isEmpty())
    {
        // Needed for device/code/, whose reply is read for codes and not for a token;
        // pollDeviceToken reverses this for its own request.
        result.success = true;
        result.email = ReplyFields::text (json, "email").value_or (juce::String()).trim();
    }

    if (auto via = ReplyFields::text (json, "approved_via"))
        result.approvedVia = via->trim().toLowerCase();

    if (! result.success)
        markFailedWithoutCode (result);

    return result;
}

// The callback is called from the queued task itself, so a caller that needs the message thread
// must switch to it.
void AuthTaskDispatcher::startDeviceCode (const juce::String& providerHint, const juce::String& client,
    const juce::String& deviceLabel, std::function<void (bool, DeviceCodeSession, juce::String)> callback)
{
    queueTask ([providerHint, client, deviceLabel, callback = std::move (callback)]
        {
            auto* body = new juce::DynamicObject();
            body->setProperty ("provider_hint", providerHint.isNotEmpty() ? providerHint : juce::String ("any"));
            body->setProperty ("client", client.isNotEmpty() ? client : juce::String ("standalone"));
            // Trimming comes before the test and the cut: a label of blanks is left out, and one
            // of 130 characters goes out as its first 100.
            if (const auto label = deviceLabel.trim(); label.isNotEmpty())
                body->setProperty ("device_label", label.substring (0, 100));

            const auto result = oauthRequest ("device/code/", juce::var (body), {});
            const auto& json = result.response;

            DeviceCodeSession session;
            const auto deviceCode = ReplyFields::text (json, "device_code");
            // result.success is not enough, because a 2xx reply without a device_code also sets
            // it, and there is nothing to poll with then.
            const auto ok = result.statusCode >= 200 && result.statusCode <= 299 && deviceCode.has_value() && deviceCode->isNotEmpty();
            if (ok)
            {
                session.deviceCode = *deviceCode;
                session.userCode = ReplyFields::text (json, "user_code").value_or (juce::String());
                session.verificationUri = ReplyFields::text (json, "verification_uri").value_or (juce::String());
                session.verificationUriComplete = ReplyFields::text (json, "verification_uri_complete").value_or (session.verificationUri);
                session.interval = ReplyFields::wholeNumber (json, "interval", 5, 1, std::numeric_limits<int>::max());
                session.expiresIn = ReplyFields::wholeNumber (json, "expires_in", 300, 30, std::numeric_limits<int>::max());
            }

            if (! callback)
                return;

            auto error = ok ? juce::String() : result.errorMessage;
            // A 200 reply of {} gets here with no message, as oauthRequest took it for a success;
            // the caller then receives "HTTP 200".
            if (! ok && error.isEmpty())
                error = "HTTP " + juce::String (result.statusCode);
            callback (ok, session, error); });
}

// Asks once and neither waits nor repeats; pacing the polls is up to the caller, who has the
// session's interval and expiresIn.
void AuthTaskDispatcher::pollDeviceToken (const juce::String& deviceCode, std::function<void (SocialAuthResult)> callback)
{
    queueTask ([this, deviceCode, callback = std::move (callback)]
        {
            auto* body = new juce::DynamicObject();
            body->setProperty ("device_code", deviceCode);
            auto result = oauthRequest ("device/token/", juce::var (body), {});

            // A granted sign-in carries a token; a 2xx answer without one is not a sign-in.
            if (result.success && result.accessToken.isEmpty())
            {
                result.success = false;
                markFailedWithoutCode (result);
            }

            if (result.success)
                setTwoFactorContactType (result.contactType);

            if (callback)
                callback (result); });
}

// Keeps the host and changes the end of the path: "device/authorize/" and "device" both become
// "device/approve", and an empty path becomes "approve". An existing query is dropped, which
// leaves user_code as the only parameter.
juce::String approvalUrlFromVerificationUri (const juce::String& verificationUri, const juce::String& userCode)
{
    const auto address = verificationUri.upToFirstOccurrenceOf ("?", false, false);
    const juce::URL url (address);

    auto path = url.getSubPath();
    // With its slash still there, "authorize/" would miss the suffix test below and grow into
    // "authorize//approve".
    while (path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);

    if (path.endsWithIgnoreCase ("authorize"))
        path = path.dropLastCharacters (9) + "approve";
    else
        path = path.isEmpty() ? juce::String ("approve") : path + "/approve";

    return url.withNewSubPath (path).withParameter ("user_code", userCode).toString (true);
}
