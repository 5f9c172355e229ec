#pragma once

#include <juce_core/juce_core.h>

/** The records of a browser or phone sign-in. */
namespace social
{
enum class Provider
{
    Apple = 0,
    Google = 1
};

/** "Apple" or "Google". */
inline juce::String providerName (Provider provider)
{
    return provider == Provider::Apple ? "Apple" : "Google";
}

/** What a platform's own sign-in would return; this platform has none, so it stays empty. */
struct NativeCredential
{
    int kind = 0;
    juce::String identityToken, nonce, fullName, authorizationCode, clientId;
};

/** The single final result of one sign-in attempt. */
struct SignInResult
{
    enum Kind
    {
        Success = 0,
        Cancelled = 1,
        TimedOut = 2,
        Failed = 6
    };

    int kind = Failed;
    Provider provider = Provider::Google;
    juce::String token, refreshToken, email, errorCode, errorMessage;
    NativeCredential credential;
    juce::String approvedVia;
};
} // namespace social
