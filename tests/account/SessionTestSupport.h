#pragma once

#include "account/AccountClock.h"
#include "account/AccountTestSupport.h"
#include "account/LoginUtilities.h"
#include "account/SharedDispatchers.h"
#include "account/TokenDataFile.h"
#include "platform/CommonDataRoot.h"
#include "support/TempFolder.h"
#include "ui/foundation/CachedAccountText.h"

namespace AccountTest
{
inline juce::String base64Url (const juce::String& text)
{
    return juce::Base64::toBase64 (text).replaceCharacter ('+', '-').replaceCharacter ('/', '_').trimCharactersAtEnd ("=");
}

/** A token in the three-part signed form whose payload is the given JSON. */
inline juce::String jwtWithPayload (const juce::String& payload)
{
    return base64Url ("{\"alg\":\"HS256\"}") + "." + base64Url (payload) + ".c2ln";
}

/** A token in the signed form that expires at the given time (ms, whole seconds). */
inline juce::String jwtExpiringAt (juce::int64 ms)
{
    return jwtWithPayload ("{\"exp\": " + juce::String (ms / 1000) + "}");
}

inline juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** A server, a private data folder and a clean process-wide session state. */
struct SessionFixture : ServerFixture
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::vector<juce::var> signedInEvents;
    int listenerId = 0;

    void SetUp() override
    {
        ServerFixture::SetUp();
        setCachedAccountText ({});
        listenerId = SharedDispatchers::instance().getAuthDispatcher()->addListener ([this] (int kind, const juce::var& payload)
            {
                if (kind == AuthTaskDispatcher::signedInStateChanged)
                    signedInEvents.push_back (payload); });
    }

    void TearDown() override
    {
        pump();
        SharedDispatchers::instance().getAuthDispatcher()->removeListener (listenerId);
        setCachedAccountText ({});
    }

    /** A session signed in with the given tokens, as after a sign-in. */
    static void signIn (LoginUtilities& session, const juce::String& token, juce::int64 expiresMs,
        const juce::String& refresh, juce::int64 refreshExpiresMs)
    {
        session.token = token;
        session.expirationTime = expiresMs;
        session.refreshToken = refresh;
        session.refreshTokenExpirationTime = refreshExpiresMs;
        session.setLoggedIn (true);
    }
};
} // namespace AccountTest
