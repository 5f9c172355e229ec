/*
 * Reads the profile and changes the consent through blocking requests on a launched thread, then
 * posts the outcome to the message thread. The token is picked up on the calling thread and copied
 * into the work, so a renewal or sign-out meanwhile does not change a request under way. An update
 * reads the profile first and then sends the consent, which lets its callback deliver name and
 * address too. One Profile travels through all steps and collects the reason of a failure in
 * errorMessage.
 */
#include "account/MarketingConsentService.h"

#include "account/AccountClock.h"
#include "account/AccountRequestFraming.h"
#include "account/AccountServiceSettings.h"
#include "account/TokenDataFile.h"
#include "ui/foundation/CachedAccountText.h"

#include <juce_events/juce_events.h>

namespace
{
const juce::String noToken { "No auth token available" };

/** The first of the names the object holds, as text (an empty value wins over later names). */
juce::String firstPresentText (const juce::var& object, std::initializer_list<const char*> names)
{
    for (auto* name : names)
        if (object.hasProperty (name))
            return ReplyFields::text (object, name).value_or (juce::String());
    return {};
}

// Presence decides, not the value: {"isEmailNotificationsEnabled": false,
// "email_notifications_enabled": true} gives false. With none of the names present the user counts
// as not opted in.
bool firstPresentFlag (const juce::var& object, std::initializer_list<const char*> names)
{
    for (auto* name : names)
        if (object.hasProperty (name))
            return static_cast<bool> (object[name]);
    return false;
}

// Also used when no connection was made; the number is then whatever status the reply holds.
juce::String httpStatusText (const AccountHttpReply& reply)
{
    return "HTTP " + juce::String (reply.statusCode);
}
} // namespace

// The launcher is a plain function pointer, so a replacement may be a lambda only if it captures
// nothing.
MarketingConsentService::ThreadLauncher MarketingConsentService::threadLauncher = [] (std::function<void()> work)
{ return juce::Thread::launch (std::move (work)); };

juce::String MarketingConsentService::currentAuthToken()
{
    // The cached text is returned without an expiry check; only the token from the file is
    // compared with the clock.
    if (auto cached = getCachedAccountText(); cached.isNotEmpty())
        return cached;

    const auto stored = readTokenDataObject();
    if (! stored.has_value())
        return {};

    const auto text = ReplyFields::text (*stored, "token").value_or (juce::String());
    // A missing expiry reads as 0, so a stored token without one is treated as expired. An expiry
    // equal to now still passes.
    const auto expires = ReplyFields::number (*stored, "expirationTime").value_or (0.0);
    if (text.isEmpty() || expires < static_cast<double> (accountNowMs()))
        return {};

    const auto tokensProtected = (*stored)["tokensProtected"].isBool() && static_cast<bool> ((*stored)["tokensProtected"]);
    return tokensProtected ? unprotectStoredToken (text) : text;
}

// Reports failures that come before the thread starts directly on the caller's thread, so a
// callback may run before this method returns.
void MarketingConsentService::launch (const juce::String& token, std::function<void (Profile&, bool&)> work, Callback callback)
{
    if (token.isEmpty())
    {
        Profile profile;
        profile.errorMessage = noToken;
        if (callback)
            callback (false, profile);
        return;
    }

    // The callback is captured by copy because the branch below still needs it when no thread
    // could be started; moving it in would leave that branch with an empty function.
    const auto started = threadLauncher ([token, work, callback]
        {
            Profile profile;
            bool ok = false;
            work (profile, ok);
            // Profile and result are copied into the message, since the thread's locals are gone
            // by the time it is delivered.
            juce::MessageManager::callAsync ([callback, profile, ok]
                {
                    if (callback)
                        callback (ok, profile); }); });

    if (! started)
    {
        Profile profile;
        profile.errorMessage = "Unable to start the request";
        if (callback)
            callback (false, profile);
    }
}

void MarketingConsentService::updateConsentAsync (bool enabled, const juce::String& source, Callback callback)
{
    const auto token = currentAuthToken();
    const auto consentSource = source.isNotEmpty() ? source : juce::String ("desktop_app");

    launch (
        token, [token, enabled, consentSource] (Profile& profile, bool& ok)
        {
            // The consent is sent only after a profile with an address was read; otherwise ok
            // stays false.
            if (! fetchProfile (token, profile) || profile.email.isEmpty())
                return;

            ok = putConsent (profile, enabled, consentSource, token);
            if (ok)
            {
                // The profile was read before the change and the reply to the change is not read
                // for a new value, so the requested one is entered here.
                profile.emailOptIn = enabled;
                profile.errorMessage.clear();
            }
            else if (profile.errorMessage.isEmpty())
            {
                // Covers an error value from the service that turns into empty text, so a failed
                // change still carries a reason.
                profile.errorMessage = "Unable to update communication preference";
            } },
        std::move (callback));
}

void MarketingConsentService::fetchProfileAsync (Callback callback)
{
    const auto token = currentAuthToken();
    launch (
        token, [token] (Profile& profile, bool& ok)
        { ok = fetchProfile (token, profile); },
        std::move (callback));
}

bool MarketingConsentService::fetchProfile (const juce::String& token, Profile& profile)
{
    // launch already turns empty tokens away; this check serves direct callers.
    if (token.isEmpty())
    {
        profile.errorMessage = noToken;
        return false;
    }

    const auto reply = getRequest (getAccountServiceSettings().baseAddress + "api/v1/profile/", token);
    if (! reply.connected || ! reply.isSuccessStatus())
    {
        profile.errorMessage = httpStatusText (reply);
        return false;
    }

    if (! isJsonObject (reply.json))
    {
        profile.errorMessage = "Invalid profile response";
        return false;
    }

    // A caller may pass in a Profile that still holds the reason of an earlier failure.
    profile.errorMessage.clear();
    profile.email = firstPresentText (reply.json, { "email", "user_email", "username" });
    profile.fullName = firstPresentText (reply.json, { "full_name", "fullName", "name" });
    profile.emailOptIn = firstPresentFlag (reply.json, { "isEmailNotificationsEnabled", "is_email_notifications_enabled", "email_notifications_enabled" });
    return true;
}

bool MarketingConsentService::putConsent (Profile& profile, bool enabled, const juce::String& source, const juce::String& token)
{
    const auto body = jsonObjectText ({ { "enabled", enabled }, { "source", source } });
    const auto reply = sendRequest (getAccountServiceSettings().baseAddress + "api/v1/profile/marketing/consent/", token, body, "PUT");
    if (! reply.connected || ! reply.isSuccessStatus())
    {
        profile.errorMessage = httpStatusText (reply);
        return false;
    }

    // A success status is not enough: a body of {"success": false} is a failure. A body that is no
    // JSON object, or that lacks "success", counts as done.
    if (isJsonObject (reply.json) && reply.json.hasProperty ("success") && ! static_cast<bool> (reply.json["success"]))
    {
        profile.errorMessage = reply.json.hasProperty ("error") ? errorValueToText (reply.json["error"]) : juce::String ("Preference update failed");
        return false;
    }
    return true;
}

AccountHttpReply MarketingConsentService::getRequest (const juce::String& url, const juce::String& token)
{
    AccountHttpRequest request;
    request.address = url;
    request.method = "GET";
    request.headerLines = { "Authorization: Bearer " + token, "Accept: application/json" };
    request.timeoutMs = getAccountServiceSettings().requestTimeoutMs;
    request.redirectsToFollow = 5;
    return sendAccountRequest (request);
}

AccountHttpReply MarketingConsentService::sendRequest (const juce::String& url, const juce::String& token,
    const juce::String& body, const juce::String& method)
{
    AccountHttpRequest request;
    request.address = url;
    request.method = method;
    request.headerLines = { "Authorization: Bearer " + token, "Content-Type: application/json", "Accept: application/json" };
    request.body = body;
    request.timeoutMs = getAccountServiceSettings().requestTimeoutMs;
    request.redirectsToFollow = 5;
    return sendAccountRequest (request);
}
