#include "account/AccountHttp.h"

#include "account/AccountRequestFraming.h"
#include "account/AccountServiceSettings.h"

namespace
{
bool isSafeToSend (const AccountHttpRequest& request)
{
    if (! isPermittedAccountAddress (request.address))
        return false;

    for (const auto& line : request.headerLines)
        if (! isHeaderSafe (line))
            return false;

    return true;
}
} // namespace

AccountHttpReply sendAccountRequest (const AccountHttpRequest& request)
{
    AccountHttpReply reply;
    if (! isSafeToSend (request))
        return reply;

    auto url = juce::URL (request.address);
    if (request.body.has_value())
        url = url.withPOSTData (juce::MemoryBlock (request.body->toRawUTF8(), request.body->getNumBytesAsUTF8()));

    juce::String headers;
    for (const auto& line : request.headerLines)
        headers << line << "\r\n";

    try
    {
        juce::WebInputStream stream (url, request.body.has_value());
        stream.withExtraHeaders (headers)
            .withCustomRequestCommand (request.method)
            .withConnectionTimeout (request.timeoutMs)
            .withNumRedirectsToFollow (request.redirectsToFollow);

        // With libcurl a refused or timed-out connection still "connects", with no status.
        if (! stream.connect (nullptr) || stream.getStatusCode() <= 0)
            return reply;

        reply.connected = true;
        reply.statusCode = stream.getStatusCode();
        reply.responseHeaders = stream.getResponseHeaders();
        reply.body = stream.readEntireStreamAsString();
    }
    catch (...)
    {
        return AccountHttpReply {};
    }

    reply.json = parseUntrustedJson (reply.body);
    return reply;
}

juce::String accountAddress (const juce::String& path)
{
    return getAccountServiceSettings().baseAddress + path;
}

juce::StringArray clientHeaderLines()
{
    auto lines = juce::StringArray::fromLines (appendAuthHeaders());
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
    request.redirectsToFollow = 5;
    return request;
}

juce::String jsonObjectText (std::initializer_list<std::pair<juce::Identifier, juce::var>> members)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        object->setProperty (name, value);
    return juce::JSON::toString (juce::var (object), true);
}
