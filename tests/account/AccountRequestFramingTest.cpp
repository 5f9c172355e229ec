/*
 * Checks the plain functions that build account requests and read replies, without a server or a
 * dispatcher. Most tests feed in literal text, often turned into a juce::var by json(), and
 * compare the result with a fixed string or with a text from LocaleManager. Tables run one input
 * per row, and SCOPED_TRACE names the row that failed. Many rows hold malformed input, where the
 * expected result is an empty string, an absent value or a fallback.
 */
#include "account/AccountRequestFraming.h"
#include "account/AccountServiceSettings.h"
#include "account/AuthTaskDispatcher.h"
#include "account/TwoFactorErrorMessage.h"
#include "ui/foundation/LocaleManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
juce::var json (const juce::String& text)
{
    // The framework's parser takes objects and arrays only; a quoted text stands for a string.
    if (text.startsWithChar ('"'))
        return text.unquoted();
    // Text that does not parse gives a void var, so a typing slip in a test's literal shows up as
    // a missing value, not as a parse error.
    return juce::JSON::parse (text);
}

/** Sets the wrapper type the running code reports, and restores it. */
struct ScopedWrapperType
{
    // The initialiser reads the old value before the body overwrites it; the other order would
    // save the new type and restore nothing.
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
        : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }
    ~ScopedWrapperType() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }
    juce::AudioProcessor::WrapperType previous;
};
} // namespace

// An undefined wrapper type counts as standalone, so code running outside a plug-in wrapper still
// names a client. The header text is compared whole, which fixes the order of its two lines and
// the CR LF after each.
TEST (AccountRequestFraming, ClientLinesNameTheRunningDeliverable)
{
    const struct
    {
        juce::AudioProcessor::WrapperType type;
        const char* expected;
    } cases[] = {
        { juce::AudioProcessor::wrapperType_Undefined, "standalone" },
        { juce::AudioProcessor::wrapperType_Standalone, "standalone" },
        { juce::AudioProcessor::wrapperType_VST3, "vst3" },
        { juce::AudioProcessor::wrapperType_AAX, "aax" },
        { juce::AudioProcessor::wrapperType_AudioUnit, "au" },
        { juce::AudioProcessor::wrapperType_AudioUnitv3, "auv3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // The wrapper type is a static shared by the process, so each row sets it for its own pass
        // only and the old value is back before the next row.
        ScopedWrapperType wrapper (c.type);
        EXPECT_STREQ (clientTypeName(), c.expected);
        EXPECT_EQ (appendAuthHeaders(), juce::String ("X-Korvane-Client: ") + c.expected + "\r\nX-Korvane-Auth: 2\r\n");
    }
}

// A plain token, a prefixed one and a JSON reply all come down to the bare token. The prefix goes
// before the JSON is read, so 'Bearer {"token": "inner"}' gives "inner", and access_token wins
// over token when both are there. A line break, a control character or a non-ASCII letter makes
// the whole token empty; it is not cut at the bad character.
TEST (AccountRequestFraming, AccessTokensAreNormalisedAndNeverTheWholeReply)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        { "  Bearer abc.def  ", "abc.def" },
        { "abc", "abc" },
        { "{\"access_token\": \"acc\", \"token\": \"tok\"}", "acc" },
        { "{\"token\": \"tok\"}", "tok" },
        { "{'access_token': 'single'}", "single" },
        { "Bearer {\"token\": \"inner\"}", "inner" },
        // JSON text without a token is no token (it would otherwise land in a header).
        { "{\"message\": \"ok\"}", "" },
        { "{\"token\": 42}", "" },
        { "{\"token\": \"line\\r\\nX-Evil: 1\"}", "" },
        { "abc\r\nX-Evil: 1", "" },
        { "abc\x7f", "" },
        { "{\"token\": \"a\\u0085b\"}", "" },
        { "{\"token\": \"\\u00e9t\\u00e9\"}", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        EXPECT_EQ (normaliseAccessToken (c.input), c.expected);
    }

    EXPECT_EQ (extractRefreshToken ("{'refresh_token': 'r1'}"), "r1");
    // Unlike an access token, a refresh token is taken from a JSON object only: the bare text "r1"
    // gives nothing.
    EXPECT_EQ (extractRefreshToken ("r1"), "");
    EXPECT_EQ (extractRefreshToken ("{\"refresh_token\": [\"r1\"]}"), "");
}

// Array items are joined with ", " and object fields with "; ", each field as "name: value".
// Fields that hold secrets are left out with their names, so the text can be shown to the user.
TEST (AccountRequestFraming, ErrorValuesReadAsTextWithoutSecrets)
{
    EXPECT_EQ (errorValueToText (json ("[\"a\", \"b\"]")), "a, b");
    EXPECT_EQ (errorValueToText (5), "5");
    EXPECT_EQ (errorValueToText (juce::var()), "null");
    EXPECT_EQ (errorValueToText (json ("{\"email\": [\"taken\", \"invalid\"], \"name\": \"short\"}")),
        "email: taken, invalid; name: short");
    EXPECT_EQ (errorValueToText (json ("{\"refresh_token\": \"r-secret\", \"password\": \"p\", \"msg\": \"no\"}")), "msg: no");

    // replyErrorText looks under "detail" only, so a message at the top level does not replace the
    // fallback.
    EXPECT_EQ (replyErrorText (json ("{\"message\": \"x\"}"), "fallback"), "fallback");
    EXPECT_EQ (replyErrorText (json ("{\"detail\": {\"message\": \"Bad code\"}}"), "fallback"), "Bad code");
    EXPECT_EQ (replyErrorText (json ("{\"detail\": \"Plain\"}"), "fallback"), "Plain");
    // A detail object with neither a message nor a known code is written out field by field, name
    // included.
    EXPECT_EQ (replyErrorText (json ("{\"detail\": {\"why\": \"odd\"}}"), "fallback"), "why: odd");
    // The expected text comes from the same lookup as the result, so the check does not depend on
    // the language loaded.
    EXPECT_EQ (replyErrorText (json ("{\"detail\": {\"code\": \"challenge_burned\"}}"), "fallback"),
        LocaleManager::getInstance().getText ("twofactor_err_burned"));

    EXPECT_EQ (failedReplyText (json ("{\"non_field_errors\": [\"a\", \"b\"]}"), "Login failed", true), "non_field_errors: a, b");
    // Once the secret field is dropped nothing is left to show, and the fallback takes its place.
    EXPECT_EQ (failedReplyText (json ("{\"access_token\": \"leak\"}"), "Login failed", true), "Login failed");
    EXPECT_EQ (failedReplyText (json ("{}"), "Signup failed", false), "Signup failed");
    // The label "message: " stays here, whereas replyErrorText gives the bare message for the same
    // shape of reply.
    EXPECT_EQ (failedReplyText (json ("{\"detail\": {\"message\": \"m\"}}"), "Signup failed", false), "message: m");
}

TEST (AccountRequestFraming, RefreshTokenComesFromTheLastSetCookieThatHoldsOne)
{
    juce::StringPairArray headers;
    headers.set ("Set-Cookie", "refresh_token=r-1; Path=/; HttpOnly");
    EXPECT_EQ (refreshTokenFromCookies (headers), "r-1");

    // Two cookies joined into one header value by a comma. The Expires date has a comma of its
    // own, so cutting at each comma would split the first cookie in the wrong place. Setting the
    // key again replaces the earlier value, so "r-1" is gone.
    headers.set ("Set-Cookie", "refresh_token=old; Expires=Wed, 21 Oct 2037 07:28:00 GMT,refresh_token=new; Secure");
    EXPECT_EQ (refreshTokenFromCookies (headers), "new");

    // Only cookie headers count: the token text under X-Refresh must not be picked up.
    juce::StringPairArray other;
    other.set ("set-cookie", "session=s; Path=/");
    other.set ("X-Refresh", "refresh_token=not-a-cookie");
    EXPECT_EQ (refreshTokenFromCookies (other), "");
}

TEST (AccountRequestFraming, OnlyHttpsOrLoopbackHttpMayCarryCredentials)
{
    const struct
    {
        const char* address;
        bool permitted;
    } cases[] = {
        { "https://account.example.com/api/v1/profile/", true },
        { "HTTPS://account.example.com/", true },
        { "http://127.0.0.1:8080/api/", true },
        { "http://localhost/api/", true },
        { "http://[::1]:9000/", true },
        { "http://account.example.com/api/", false },
        { "http://127.0.0.1.example.com/", false },
        { "http://127.0.0.1@example.com/", false },
        { "ftp://127.0.0.1/", false },
        { "127.0.0.1/api", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        EXPECT_EQ (isPermittedAccountAddress (c.address), c.permitted);
    }
}

TEST (AccountRequestFraming, RepliesCountOnlyTheTypesTheyShouldHave)
{
    // Each field has a value of the wrong type, out of range or in need of trimming, so one reply
    // serves all the checks below.
    const auto reply = json ("{\"token\": 123, \"challenge\": \"c\\n1\", \"text\": \" t \", \"interval\": \"10\","
                             " \"expires_in\": 1e300, \"exp\": true, \"small\": -4}");
    EXPECT_FALSE (ReplyFields::text (reply, "token").has_value());
    EXPECT_FALSE (ReplyFields::credential (reply, "challenge").has_value());
    // The "?" stands for an absent value, so a refused credential would fail here as a mismatch.
    EXPECT_EQ (ReplyFields::credential (reply, "text").value_or ("?"), "t");
    // The numbers after the name are the fallback, the lowest and the highest value; an absent
    // field gives the fallback as it stands.
    EXPECT_EQ (ReplyFields::wholeNumber (reply, "interval", 5, 1, 3600), 5) << "a number written as text counts as absent";
    EXPECT_EQ (ReplyFields::wholeNumber (reply, "expires_in", 300, 30, 86400), 86400) << "held within range, no overflow";
    EXPECT_FALSE (ReplyFields::number (reply, "exp").has_value());
    // A real number out of range is moved to the nearest limit, so -4 becomes 1 and not the
    // fallback 5.
    EXPECT_EQ (ReplyFields::wholeNumber (reply, "small", 5, 1, 10), 1);
    EXPECT_FALSE (ReplyFields::text (juce::var ("not an object"), "token").has_value());
}

// An empty refresh token stays in the text as an empty field. Parsing the line again must give
// back the quote and the backslash unchanged.
TEST (AccountRequestFraming, WorkerResultTextIsOneLineOfEscapedJson)
{
    const auto text = workerResultText ("a\"b\\c", "");
    EXPECT_EQ (text, "{\"token\":\"a\\\"b\\\\c\",\"refresh_token\":\"\"}");
    EXPECT_EQ (json (text)["token"].toString(), "a\"b\\c");
}

// An empty result means that the detail has no translation here. The plain-text form is matched
// with regard to case, so the same sentence with a small "t" gives nothing. A retry_after that is
// zero, missing or written as text becomes one second.
TEST (AccountRequestFraming, TwoFactorErrorsTranslateTheServiceCodes)
{
    auto& locale = LocaleManager::getInstance();
    // The last check compares English wording, so there is no point in going on without that
    // language.
    ASSERT_TRUE (locale.loadEmbeddedLanguage ("en"));
    const auto delayed = [&locale] (int seconds)
    { return locale.getText ("login_err_delayed").replace ("{seconds}", juce::String (seconds)); };

    const struct
    {
        const char* detail;
        juce::String expected;
    } cases[] = {
        { "{\"code\": \"too_many_requests\"}", locale.getText ("twofactor_err_locked") },
        { "\"Too many incorrect codes for now\"", locale.getText ("twofactor_err_locked") },
        { "\"too many incorrect codes for now\"", "" },
        { "{\"code\": \"login_delayed\", \"retry_after\": 0}", delayed (1) },
        { "{\"code\": \"login_delayed\", \"retry_after\": 42}", delayed (42) },
        { "{\"code\": \"login_delayed\", \"retry_after\": \"42\"}", delayed (1) },
        { "{\"code\": \"login_delayed\"}", delayed (1) },
        { "{\"code\": \"challenge_burned\"}", locale.getText ("twofactor_err_burned") },
        { "{\"code\": \"challenge_expired\"}", locale.getText ("twofactor_err_expired") },
        { "{\"code\": \"challenge_invalid\"}", locale.getText ("twofactor_err_expired") },
        { "{\"code\": \"challenge_required\"}", locale.getText ("twofactor_err_expired") },
        { "{\"code\": \"code_invalid\"}", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.detail);
        EXPECT_EQ (twoFactorErrorMessage (json (c.detail)), c.expected);
    }
    // The rows compare two lookups of the same table, which would also agree on a wrong text; this
    // pins the actual words and the number put into them.
    EXPECT_TRUE (delayed (42).startsWith ("Too many incorrect password attempts. Try again in 42 seconds"));
}

// The approval page sits beside or below the verification path: a trailing authorize/ and the
// query are dropped, a path ending in device gains /approve, and a bare root gives /approve. The
// user code is escaped, so the space in "AB CD" becomes %20.
TEST (AccountRequestFraming, ApprovalPageFollowsTheVerificationAddress)
{
    EXPECT_EQ (approvalUrlFromVerificationUri ("https://account.example.com/oauth/device/authorize/?x=1", "AB CD"),
        "https://account.example.com/oauth/device/approve?user_code=AB%20CD");
    EXPECT_EQ (approvalUrlFromVerificationUri ("https://account.example.com/oauth/device", "Q1"),
        "https://account.example.com/oauth/device/approve?user_code=Q1");
    EXPECT_EQ (approvalUrlFromVerificationUri ("https://account.example.com/", "Q1"),
        "https://account.example.com/approve?user_code=Q1");
}
