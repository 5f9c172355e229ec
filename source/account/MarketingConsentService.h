#pragma once

#include "account/AccountHttp.h"

#include <functional>

/** Records the signed-in user's choice about marketing e-mail on the account service, and reads
    the profile that carries it. Each call that has a token runs on a thread of its own and
    delivers its callback on the message thread; the service keeps no reference to its caller.
    Only the bearer token and the JSON headers are sent.
*/
class MarketingConsentService
{
public:
    struct Profile
    {
        juce::String email;
        juce::String fullName;
        bool emailOptIn = false;
        /** Empty on success, else the reason (never holding a token). */
        juce::String errorMessage;
    };

    using Callback = std::function<void (bool success, const Profile& profile)>;

    /** Sets the consent (source "desktop_app" when empty). Without a token, or when no thread
        can be started, the callback runs at once on the caller's thread with false. Message
        thread. */
    static void updateConsentAsync (bool enabled, const juce::String& source, Callback callback);

    /** Reads the profile with its current consent; failures as updateConsentAsync. Message
        thread. */
    static void fetchProfileAsync (Callback callback);

    /** The cached account text, else the unexpired access token of the token file, read without
        signing in, validating or writing anything; empty when there is none. */
    static juce::String currentAuthToken();

    /** The profile of the token: ok, or the reason in errorMessage ("HTTP <status>", "Invalid
        profile response", "No auth token available"). Blocks. */
    static bool fetchProfile (const juce::String& token, Profile& profile);

    /** Sends the consent; false with the reason in the profile's errorMessage. Blocks. */
    static bool putConsent (Profile& profile, bool enabled, const juce::String& source, const juce::String& token);

    static AccountHttpReply getRequest (const juce::String& url, const juce::String& token);
    static AccountHttpReply sendRequest (const juce::String& url, const juce::String& token, const juce::String& body,
        const juce::String& method);

    /** Starts a request thread; false when none could be started. Replaceable for tests. */
    using ThreadLauncher = bool (*) (std::function<void()> work);
    static ThreadLauncher threadLauncher;

private:
    static void launch (const juce::String& token, std::function<void (Profile&, bool&)> work, Callback callback);
};
