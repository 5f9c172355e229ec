#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  How requests to the account service are framed and how its replies are read. Free functions
    without state; any thread.
*/

/** The client header lines, each ending in CR LF: "X-Korvane-Client: <client>" then
    "X-Korvane-Auth: 2". */
juce::String appendAuthHeaders();

/** The running deliverable as the service knows it: "vst3", "au", "auv3", "aax", else
    "standalone". */
const char* clientTypeName();

/** The success text of the account operations: {"token":…,"refresh_token":…} on one line,
    both strings escaped. */
juce::String workerResultText (const juce::String& accessToken, const juce::String& refreshToken);

/** The user-facing text of a reply's "detail" (two-factor codes translated, else its "message",
    else the detail as text); the fallback when the reply has no "detail". */
juce::String replyErrorText (const juce::var& reply, const juce::String& fallback);

/** A reply value as text: strings as they are, arrays joined with ", ", objects as
    "name: value" items joined with "; ", anything else as JSON. Members that carry secrets
    (tokens, challenges, codes, passwords) are left out. */
juce::String errorValueToText (const juce::var& value);

/** The error text of a failed sign-in or sign-up reply, by the first rule that fits:
    "detail" (through replyErrorText), "error", "errors", the first member; else the fallback. */
juce::String failedReplyText (const juce::var& reply, const juce::String& fallback, bool translateTwoFactorCodes);

/** Trims, then removes a leading "Bearer " and trims again. */
juce::String stripBearerPrefix (const juce::String& text);

/** The "access_token", else "token", string member of JSON text; empty otherwise. */
juce::String accessTokenFromJson (const juce::String& jsonText);

/** The "refresh_token" string member of JSON text; empty otherwise. */
juce::String refreshTokenFromJson (const juce::String& jsonText);

/** A bare or "Bearer " token as it stands; from JSON text (also written with single quotes) its
    "access_token" or "token". JSON text without either gives an empty token, never the text. */
juce::String normaliseAccessToken (const juce::String& text);

/** The "refresh_token" of JSON text (also written with single quotes); empty otherwise. */
juce::String extractRefreshToken (const juce::String& text);

/** The refresh token carried by "set-cookie" response headers (name matched ignoring case; the
    last cookie that holds one wins); empty when none does. */
juce::String refreshTokenFromCookies (const juce::StringPairArray& responseHeaders);

/** The two-factor address: base address + "api/v1/authentication/two-factor-authentication/"
    + sub-path. */
juce::String twoFactorUrl (const juce::String& subPath);

/** Text from the service (or a token) parsed as JSON; void when it is not JSON or nests or
    weighs more than any reply of ours (the framework's parser would recurse without limit). */
juce::var parseUntrustedJson (const juce::String& text);

/** Whether a parsed reply is a JSON object (the framework also calls arrays objects). */
bool isJsonObject (const juce::var& value);

/** Whether a value may stand in a header line: printable ASCII only (no CR, LF, tab, NUL, DEL,
    C1 control or other non-ASCII character). */
bool isHeaderSafe (const juce::String& value);

/** Typed reads of a reply object. A member of the wrong type counts as absent. */
namespace ReplyFields
{
/** The member when it is a string. */
std::optional<juce::String> text (const juce::var& reply, const juce::Identifier& name);
/** The member when it is a string that may stand in a header (tokens, challenges, codes):
    trimmed; absent when empty. */
std::optional<juce::String> credential (const juce::var& reply, const juce::Identifier& name);
/** The member when it is a finite number (not a string, not a boolean). */
std::optional<double> number (const juce::var& reply, const juce::Identifier& name);
/** The number rounded towards zero and held within [minimum, maximum]; the fallback when absent. */
int wholeNumber (const juce::var& reply, const juce::Identifier& name, int fallback, int minimum, int maximum);
} // namespace ReplyFields
