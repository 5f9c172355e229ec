#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <utility>

/** One request to the account service. */
struct AccountHttpRequest
{
    juce::String address;
    /** "GET", "POST", "PUT" … */
    juce::String method = "GET";
    /** Header lines without line ends, in the order they are sent. */
    juce::StringArray headerLines;
    /** The body, sent as UTF-8; none for a GET. */
    std::optional<juce::String> body;
    /** Connection time-out. */
    int timeoutMs = 15000;
    int redirectsToFollow = 0;
};

/** What came back. */
struct AccountHttpReply
{
    /** A reply with a status line arrived. False: no address, refused, time-out, TLS failure,
        or the request was not sent because it was unsafe. */
    bool connected = false;
    int statusCode = 0;
    juce::String body;
    /** The body parsed as JSON; void when it is not JSON. */
    juce::var json;
    juce::StringPairArray responseHeaders;

    bool isSuccessStatus() const noexcept { return statusCode >= 200 && statusCode <= 299; }
    bool isClientErrorStatus() const noexcept { return statusCode >= 400 && statusCode <= 499; }
};

/** Sends the request and reads the whole reply. Refuses, without sending anything, an address
    that is neither HTTPS nor loopback HTTP and any header line with a control character.
    Redirects are followed only within the address's own scheme, host and port; one to anywhere
    else, a reply larger than any of the service's, one that takes longer than the settings'
    reply time-out, and a request whose pool job is told to stop (its dispatcher shuts down) all
    count as no connection. Blocks; call it on a worker thread. */
AccountHttpReply sendAccountRequest (const AccountHttpRequest& request);

/** The service address of a path: the base address with the path appended. */
juce::String accountAddress (const juce::String& path);

/** The two client header lines of appendAuthHeaders(), as lines. */
juce::StringArray clientHeaderLines();

/** An account POST (sign-in, sign-up, refresh): the client lines, "Content-Type" and "Accept"
    for JSON, then the extra lines; no redirects followed. */
AccountHttpRequest makeAccountPost (const juce::String& path, const juce::String& body,
    const juce::StringArray& extraLines = {});

/** A GET with the bearer line and "Accept: application/json"; up to 5 redirects followed. */
AccountHttpRequest makeAuthorisedGet (const juce::String& path, const juce::String& accessToken);

/** Single-line JSON text of an object with these members, in this order, strings escaped. */
juce::String jsonObjectText (std::initializer_list<std::pair<juce::Identifier, juce::var>> members);
