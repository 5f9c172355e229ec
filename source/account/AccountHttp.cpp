/*
 * Builds the account client's HTTP requests, sends them and parses the JSON of the replies.
 * sendAccountRequest follows redirects itself: each hop is one exchange, which checks the address
 * and headers, and all hops share one deadline. A reply is marked connected only once its whole
 * body has arrived, so callers must test that before they read the status or the JSON.
 */
#include "account/AccountHttp.h"

#include "account/AccountRequestFraming.h"
#include "account/AccountServiceSettings.h"
#include "account/StreamWatchdog.h"

namespace
{
// The service's replies are a few kilobytes; anything far larger is not one of them.
constexpr size_t maxReplyBytes = 1024 * 1024;

// Runs for every exchange, so the target of a redirect passes the same address check as the first
// address. One bad header line refuses the whole request.
bool isSafeToSend (const juce::String& address, const juce::StringArray& headerLines)
{
    if (! isPermittedAccountAddress (address))
        return false;

    for (const auto& line : headerLines)
        if (! isHeaderSafe (line))
            return false;

    return true;
}

bool isRedirectStatus (int status)
{
    // Other 3xx codes, such as 304, go back to the caller as ordinary replies.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/** "scheme://authority" of an address, lower case. */
juce::String originOf (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    if (schemeEnd <= 0)
        return {};
    const auto rest = address.substring (schemeEnd + 3);
    // The authority ends at the first slash, question mark or hash, or at the end of the text:
    // "Host:81/a?b" gives "Host:81". The port stays in, so another port is another origin.
    auto authorityEnd = rest.indexOfAnyOf ("/?#");
    if (authorityEnd < 0)
        authorityEnd = rest.length();
    return (address.substring (0, schemeEnd + 3) + rest.substring (0, authorityEnd)).toLowerCase();
}

/** The address a Location header names, resolved against the address that answered. */
juce::String resolveLocation (const juce::String& current, const juce::String& location)
{
    const auto schemeEnd = location.indexOf ("://");
    if (schemeEnd > 0 && location.substring (0, schemeEnd).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-."))
        return location;

    // Only the length is taken from originOf, so the origin keeps the case it had in the address.
    const auto origin = current.substring (0, originOf (current).length());
    if (location.startsWith ("//"))
        return current.upToFirstOccurrenceOf ("//", false, false) + location;
    if (location.startsWithChar ('/'))
        return origin + location;

    // The query goes first, since a slash inside it would be mistaken for the last one of the
    // path. From "/a/b?c=/d" the location "e" leads to "/a/e".
    const auto path = current.substring (origin.length()).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    return origin + path.upToLastOccurrenceOf ("/", true, false) + location;
}

/** The whole body; false when it is larger than any reply of the service. */
bool readBody (juce::WebInputStream& stream, juce::String& body)
{
    juce::MemoryOutputStream bytes;
    char buffer[16384];
    for (;;)
    {
        const auto got = stream.read (buffer, static_cast<int> (sizeof (buffer)));
        if (got <= 0)
            break;
        // Checked before the write, so the buffer never grows past the limit; a body of exactly 1
        // MiB still passes.
        if (bytes.getDataSize() + static_cast<size_t> (got) > maxReplyBytes)
            return false;
        bytes.write (buffer, static_cast<size_t> (got));
    }
    body = bytes.toString();
    return true;
}

/** One exchange with the address, following no redirect. */
AccountHttpReply exchange (const juce::String& address, const juce::String& method, const std::optional<juce::String>& body,
    const juce::StringArray& headerLines, int connectionTimeoutMs, int limitMs)
{
    AccountHttpReply reply;
    if (! isSafeToSend (address, headerLines))
        return reply;

    auto url = juce::URL (address);
    if (body.has_value())
        url = url.withPOSTData (juce::MemoryBlock (body->toRawUTF8(), body->getNumBytesAsUTF8()));

    juce::String headers;
    for (const auto& line : headerLines)
        headers << line << "\r\n";

    try
    {
        // The second argument puts the POST data into the request body. Following no redirects
        // here leaves each hop to sendAccountRequest, which checks the origin first.
        juce::WebInputStream stream (url, body.has_value());
        stream.withExtraHeaders (headers)
            .withCustomRequestCommand (method)
            .withConnectionTimeout (connectionTimeoutMs)
            .withNumRedirectsToFollow (0);

        // Declared after the stream, so it is destroyed before the stream it watches. It exists
        // before connect, so connecting uses up the limit too.
        const StreamWatchdog watchdog (stream, limitMs);

        // With libcurl a refused or timed-out connection still "connects", with no status.
        if (! stream.connect (nullptr) || stream.getStatusCode() <= 0)
            return {};

        reply.statusCode = stream.getStatusCode();
        reply.responseHeaders = stream.getResponseHeaders();
        // An answer that did not arrive in time, or is larger than any answer of the service,
        // is no answer: a part of it must not be read as the whole.
        if (! readBody (stream, reply.body) || watchdog.cancelledStream())
            return {};
    }
    catch (...)
    {
        return {};
    }

    // Set last: the failures above return an empty reply, never one with a status but half a body.
    reply.connected = true;
    reply.json = parseUntrustedJson (reply.body);
    return reply;
}
} // namespace

AccountHttpReply sendAccountRequest (const AccountHttpRequest& request)
{
    // Copies, because a redirect changes the address and may change the method and body.
    auto address = request.address;
    auto method = request.method;
    auto body = request.body;

    // The limit for all hops together is the larger of the two timeouts. With 10000 and 30000 it
    // is 30000; if the first hop takes 12000, the second gets the remaining 18000.
    const auto limitMs = juce::jmax (request.timeoutMs, getAccountServiceSettings().replyTimeoutMs);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;

    for (int redirects = 0;; ++redirects)
    {
        const auto remainingMs = static_cast<int> (deadline - juce::Time::getMillisecondCounterHiRes());
        if (remainingMs <= 0)
            return {};

        auto reply = exchange (address, method, body, request.headerLines, request.timeoutMs, remainingMs);
        // With redirectsToFollow at 0 the first redirect is itself the reply. With 5, up to six
        // exchanges are made, and a sixth redirect is returned as it stands.
        if (! reply.connected || ! isRedirectStatus (reply.statusCode) || redirects >= request.redirectsToFollow)
            return reply;

        const auto location = reply.responseHeaders["Location"].trim();
        if (location.isEmpty())
            return reply;

        // Redirects are followed within the service only. Elsewhere the bearer line would not
        // go along, and the other host's refusal would read as the service's refusal of the token.
        const auto next = resolveLocation (address, location);
        // The origin includes the scheme, so a redirect from https to http on the same host is
        // refused as well.
        if (originOf (next) != originOf (address))
            return {};

        // A 303 asks for the result to be fetched with GET and no body. The other redirect codes
        // repeat the same method and body at the new address.
        if (reply.statusCode == 303)
        {
            method = "GET";
            body.reset();
        }
        address = next;
    }
}

juce::String accountAddress (const juce::String& path)
{
    // Joined as they are, so the slash between them has to come from one of the two.
    return getAccountServiceSettings().baseAddress + path;
}

juce::StringArray clientHeaderLines()
{
    auto lines = juce::StringArray::fromLines (appendAuthHeaders());
    // An empty line would end the header block early, so none may remain.
    lines.removeEmptyStrings();
    return lines;
}

AccountHttpRequest makeAccountPost (const juce::String& path, const juce::String& body, const juce::StringArray& extraLines)
{
    AccountHttpRequest request;
    request.address = accountAddress (path);
    request.method = "POST";
    request.headerLines = clientHeaderLines();
    request.headerLines.add ("Content-Type: application/json");
    request.headerLines.add ("Accept: application/json");
    request.headerLines.addArray (extraLines);
    request.body = body;
    request.timeoutMs = getAccountServiceSettings().requestTimeoutMs;
    // A redirected POST is not sent a second time; the caller gets the redirect status instead.
    request.redirectsToFollow = 0;
    return request;
}

AccountHttpRequest makeAuthorisedGet (const juce::String& path, const juce::String& accessToken)
{
    AccountHttpRequest request;
    request.address = accountAddress (path);
    request.method = "GET";
    request.headerLines.add ("Authorization: Bearer " + accessToken);
    request.headerLines.add ("Accept: application/json");
    request.timeoutMs = getAccountServiceSettings().requestTimeoutMs;
    // The bearer line is sent again on each hop, which works because hops stay within one origin.
    request.redirectsToFollow = 5;
    return request;
}

juce::String jsonObjectText (std::initializer_list<std::pair<juce::Identifier, juce::var>> members)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        object->setProperty (name, value);
    // The var takes over the reference-counted object and frees it, so there is no delete. The
    // true puts the JSON on one line.
    return juce::JSON::toString (juce::var (object), true);
}
