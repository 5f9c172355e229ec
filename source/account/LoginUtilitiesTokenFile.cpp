/*
 * Moves a session between memory and the token file. Loading fills the members and may rewrite the
 * file, saving builds a new file from the members, and signing out replaces it with a form that
 * holds no tokens. Tokens are sealed before each write, and the tokensProtected flag tells a
 * reader whether to unseal them. Loading an unexpired access token also signs the session in, so a
 * read can start the refresh timer and a request to the service.
 */
#include "account/AccountClock.h"
#include "account/AccountRequestFraming.h"
#include "account/LoginUtilities.h"
#include "account/TokenDataFile.h"
#include "ui/foundation/CachedAccountText.h"

namespace
{
void logSaveFailure (const char* what)
{
    // Never the file's content: it holds the session.
    juce::Logger::writeToLog (juce::String ("Korvane: the sign-in file was not written (") + what + ")");
}

/** A stored time: a number of milliseconds, else the current value. */
juce::int64 storedTime (const juce::var& object, const juce::Identifier& name, juce::int64 current)
{
    const auto value = ReplyFields::number (object, name);
    if (! value.has_value())
        return current;
    // The limit lies just below 2^53 (about 9.007e15), where a double still holds whole numbers
    // exactly, so the cast cannot overflow: a stored 1e300 becomes 9.0e15.
    return static_cast<juce::int64> (juce::jlimit (-9.0e15, 9.0e15, *value));
}

// The fallback serves only a missing name; a value that is present is converted to bool, so a
// stored null reads as false.
bool storedFlag (const juce::var& object, const juce::Identifier& name, bool fallback)
{
    return object.hasProperty (name) ? static_cast<bool> (object[name]) : fallback;
}

/** Sets a member at the end of the object's member order. */
void setLast (juce::DynamicObject& object, const juce::Identifier& name, const juce::var& value)
{
    // Setting an existing name would overwrite it in place; removing it first is what moves it to
    // the end.
    object.removeProperty (name);
    object.setProperty (name, value);
}
} // namespace

bool LoginUtilities::loadTokenData()
{
    const auto file = getTokenDataFile();
    if (file == juce::File() || ! file.existsAsFile())
    {
        // Without a file only the terms flag is set; tokens already held in memory stay as they
        // are.
        termsAccepted = true;
        return false;
    }

    const auto parsed = readTokenDataObject();
    if (! parsed.has_value())
        return false;

    auto* object = parsed->getDynamicObject();
    // Only a real JSON boolean counts as the mark; a text or a number under this name reads as
    // unprotected.
    const auto tokensProtected = (*parsed)["tokensProtected"].isBool() && static_cast<bool> ((*parsed)["tokensProtected"]);

    const auto storedToken = ReplyFields::text (*parsed, "token");
    const auto storedRefresh = ReplyFields::text (*parsed, "refreshToken");
    // Without a stored text the token in memory stays, while an empty stored text replaces it.
    if (storedToken.has_value())
        token = tokensProtected ? unprotectStoredToken (*storedToken) : *storedToken;
    if (storedRefresh.has_value())
        refreshToken = tokensProtected ? unprotectStoredToken (*storedRefresh) : *storedRefresh;

    expirationTime = storedTime (*parsed, "expirationTime", expirationTime);
    refreshTokenExpirationTime = storedTime (*parsed, "refreshTokenExpirationTime", refreshTokenExpirationTime);

    // The expiry inside the refresh token wins over the stored time. The access token gets no such
    // check here and relies on the stored expirationTime.
    if (juce::int64 fromToken = 0; refreshToken.isNotEmpty() && parseJwtExpiryMillis (refreshToken, fromToken))
        refreshTokenExpirationTime = fromToken;

    userFullName = ReplyFields::text (*parsed, "userFullName").value_or (juce::String());
    userEmailAddress = ReplyFields::text (*parsed, "userEmailAddress").value_or (juce::String());
    cloudSyncMode = storedFlag (*parsed, "cloudSyncMode", true);
    autoSyncEnabled = storedFlag (*parsed, "autoSyncEnabled", true);
    onboardingCompleted = storedFlag (*parsed, "onboardingCompleted", false);

    // The stored value only decides whether the file is rewritten below; the member becomes true
    // either way.
    const auto termsWereAccepted = storedFlag (*parsed, "termsAccepted", false);
    termsAccepted = true;
    walkthroughCompleted = storedFlag (*parsed, "walkthroughCompleted", false);

    // Plain tokens from an earlier version are protected at once; the terms flag is fixed.
    const auto hasPlainTokens = ! tokensProtected && (storedToken.value_or ("").isNotEmpty() || storedRefresh.value_or ("").isNotEmpty());
    // The parsed object itself is edited and written back, so names that this code does not handle
    // are kept.
    if (! termsWereAccepted || hasPlainTokens)
    {
        object->setProperty ("termsAccepted", true);

        bool canWrite = true;
        if (hasPlainTokens)
        {
            const auto sealedToken = protectStoredToken (storedToken.value_or (""));
            const auto sealedRefresh = protectStoredToken (storedRefresh.value_or (""));
            // One flag covers both tokens, so both must be sealed or neither is written; a sealed
            // token beside a plain one could not be read back correctly. The terms flag then stays
            // unwritten as well.
            canWrite = sealedToken.has_value() && sealedRefresh.has_value();
            if (canWrite)
            {
                if (storedToken.has_value())
                    object->setProperty ("token", *sealedToken);
                if (storedRefresh.has_value())
                    object->setProperty ("refreshToken", *sealedRefresh);
                setLast (*object, "tokensProtected", true);
            }
        }

        // A failed rewrite is only logged. The members are already filled, so the result of the
        // load does not depend on it.
        if (! canWrite)
            logSaveFailure ("the tokens could not be protected");
        else if (! writeTokenDataObject (*parsed))
            logSaveFailure ("the file could not be replaced");
    }

    // The session counts as signed in before the service has answered; a rejection by
    // validateToken signs it out again. With cloud sync off nothing is sent, and the timer is
    // stopped after setLoggedIn because that call starts it.
    if (! isTokenExpired())
    {
        setLoggedIn (true);
        if (cloudSyncMode)
            validateToken ({});
        else
            stopRefreshTimer();
        return true;
    }

    // True here does not mean signed in: the access token has expired and the caller still has to
    // renew it.
    return refreshToken.isNotEmpty() && accountNowMs() < refreshTokenExpirationTime;
}

// The name and address go into the file only; userFullName and userEmailAddress keep their values.
bool LoginUtilities::saveTokenData (const juce::String& fullName, const juce::String& emailAddress)
{
    // An expiry below 1 means not known yet. A token without a readable expiry gets now +
    // 2,592,000 s, that is 2,592,000,000 ms. A time already set is kept, so whoever replaces the
    // token must set or zero its expiry too.
    if (expirationTime < 1)
        expirationTime = expiryFromTokenOrDefault (token, defaultAccessTokenSeconds);
    if (refreshToken.isNotEmpty() && refreshTokenExpirationTime < 1)
        refreshTokenExpirationTime = expiryFromTokenOrDefault (refreshToken, defaultRefreshTokenSeconds);

    // Sealing comes before any write, so a failure here leaves the existing file untouched.
    const auto sealedToken = protectStoredToken (token);
    const auto sealedRefresh = protectStoredToken (refreshToken);
    if (! sealedToken.has_value() || ! sealedRefresh.has_value())
    {
        logSaveFailure ("the tokens could not be protected");
        return false;
    }

    // autoSyncEnabled is written only when the present file already names it; a file without it
    // loads as true.
    const auto previous = readTokenDataObject();
    const auto keepAutoSync = previous.has_value() && previous->hasProperty ("autoSyncEnabled");

    // Nothing owns this object until the juce::var below takes it over, so an early return in
    // between would leak it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("token", *sealedToken);
    object->setProperty ("refreshToken", *sealedRefresh);
    object->setProperty ("expirationTime", expirationTime);
    object->setProperty ("refreshTokenExpirationTime", refreshTokenExpirationTime);
    object->setProperty ("userFullName", fullName);
    object->setProperty ("userEmailAddress", emailAddress);
    object->setProperty ("cloudSyncMode", cloudSyncMode);
    if (keepAutoSync)
        object->setProperty ("autoSyncEnabled", autoSyncEnabled);
    object->setProperty ("onboardingCompleted", onboardingCompleted);
    object->setProperty ("termsAccepted", termsAccepted);
    object->setProperty ("walkthroughCompleted", walkthroughCompleted);
    object->setProperty ("tokensProtected", true);

    if (! writeTokenDataObject (juce::var (object)))
    {
        logSaveFailure ("the file could not be replaced");
        return false;
    }
    return true;
}

// All checks work on local copies, so a false result leaves the session exactly as it was.
bool LoginUtilities::adoptTokensRenewedElsewhere()
{
    if (refreshToken.isEmpty())
        return false;

    const auto stored = readTokenDataObject();
    if (! stored.has_value() || ! static_cast<bool> ((*stored)["tokensProtected"]))
        return false;

    // Another account's session is not this one's renewal.
    const auto storedEmail = ReplyFields::text (*stored, "userEmailAddress").value_or (juce::String());
    // The comparison applies only when this session knows its own address.
    if (userEmailAddress.isNotEmpty() && ! storedEmail.equalsIgnoreCase (userEmailAddress))
        return false;

    const auto storedRefresh = unprotectStoredToken (ReplyFields::text (*stored, "refreshToken").value_or (juce::String()));
    const auto storedToken = unprotectStoredToken (ReplyFields::text (*stored, "token").value_or (juce::String()));
    const auto storedExpiry = storedTime (*stored, "expirationTime", 0);
    // An equal refresh token means the file holds the same session and offers nothing new. A
    // missing expiry was read as 0 and so counts as expired.
    if (storedRefresh.isEmpty() || storedRefresh == refreshToken || ! isHeaderSafe (storedRefresh) || storedToken.isEmpty()
        || ! isHeaderSafe (storedToken) || storedExpiry < accountNowMs())
        return false;

    token = storedToken;
    expirationTime = storedExpiry;
    refreshToken = storedRefresh;
    refreshTokenExpirationTime = storedTime (*stored, "refreshTokenExpirationTime", 0);
    if (juce::int64 fromToken = 0; parseJwtExpiryMillis (refreshToken, fromToken))
        refreshTokenExpirationTime = fromToken;

    // MarketingConsentService prefers the cached text to the file, so it must follow the new token
    // while signed in.
    if (loggedIn)
        setCachedAccountText (token);
    return true;
}

bool LoginUtilities::signOutAndResetTokenFile()
{
    const auto keepCloudSync = cloudSyncMode;
    token.clear();
    refreshToken.clear();
    expirationTime = 0;
    refreshTokenExpirationTime = 0;
    setCachedAccountText ({});

    auto* object = new juce::DynamicObject();
    object->setProperty ("cloudSyncMode", keepCloudSync);
    auto written = writeTokenDataObject (juce::var (object));
    if (! written)
    {
        // A session left on disk would sign the user in again at the next start.
        logSaveFailure ("the signed-out form could not be written");
        // Even when the deletion succeeds the method returns false, since the signed-out form with
        // cloudSyncMode was not stored.
        if (const auto file = getTokenDataFile(); file.existsAsFile())
            file.deleteFile();
    }

    // Comes last, so the signed-in event it posts finds the tokens already cleared.
    setLoggedIn (false);
    return written;
}
