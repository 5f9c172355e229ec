#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

/** A small HTTP/1.1 server on 127.0.0.1 for the account client's tests.

    It records every request as received (method, path, header lines in order, body, and the
    raw head to check line ends) and answers each path with a scripted reply: a status, header
    lines and a body; or it stalls (reads the request, never answers) or cuts the body short.
    Unknown paths get 404. One connection at a time, closed after each answer (a custom writer
    answers on a thread of its own, so it may go on for ever). Stops by itself
    on destruction; stop() closes the port earlier, so that later requests are refused.
*/
class LocalHttpServer
{
public:
    struct Reply
    {
        enum class Mode
        {
            answer,
            /** Reads the request and never answers (until the server stops). */
            stall,
            /** Announces the whole body, sends half of it and closes. */
            cutBody,
            /** The writer sends the whole answer, status line included, on a thread of its own
                (endless, dripping or malformed answers). */
            custom
        };

        /** Sends bytes to the client; false once it has gone or the server stops. */
        using Send = std::function<bool (const void* data, size_t size)>;
        using Writer = std::function<void (const Send& send)>;

        int status = 200;
        juce::StringArray headerLines;
        juce::String body;
        Mode mode = Mode::answer;
        Writer writer;

        static Reply json (int status, const juce::String& body) { return { status, { "Content-Type: application/json" }, body }; }
        static Reply text (int status, const juce::String& body) { return { status, { "Content-Type: text/html" }, body }; }
        static Reply stalled() { return { 200, {}, {}, Mode::stall }; }
        static Reply cut (int status, const juce::String& body) { return { status, { "Content-Type: application/json" }, body, Mode::cutBody }; }
        static Reply written (Writer writer) { return { 200, {}, {}, Mode::custom, std::move (writer) }; }
    };

    struct Request
    {
        juce::String method;
        juce::String path;
        /** "Name: value" lines in the order they arrived, without line ends. */
        juce::StringArray headerLines;
        juce::String body;
        /** The request line and header lines with their original line ends. */
        juce::String rawHead;

        /** The value of the first header of that name (ignoring case); empty when absent. */
        juce::String header (const juce::String& name) const;
        /** The header lines whose names are in the list, in the order they arrived. */
        juce::StringArray linesNamed (const juce::StringArray& names) const;
    };

    LocalHttpServer();
    ~LocalHttpServer();

    int getPort() const noexcept { return port; }
    /** "http://127.0.0.1:<port>/" */
    juce::String baseAddress() const;

    /** The reply to every request of this path (its query ignored). */
    void setReply (const juce::String& path, const Reply& reply);
    /** Replies used once each, in order, before the path's standing reply. */
    void queueReply (const juce::String& path, const Reply& reply);

    std::vector<Request> getRequests() const;
    int getNumRequests() const;
    /** Waits until at least n requests have arrived. */
    bool waitForRequests (int n, int timeoutMs = 10000) const;
    void clearRequests();

    /** Closes the port and ends the server thread. */
    void stop();

    /** A port on 127.0.0.1 that nothing listens on. */
    static int closedPort();

private:
    void run();
    void serve (int connection);
    Reply replyFor (const juce::String& path);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread thread;

    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::vector<Request> requests;
    std::map<juce::String, Reply> replies;
    std::map<juce::String, std::vector<Reply>> queued;
    std::vector<int> stalledConnections;
    std::vector<std::thread> writers;

    JUCE_DECLARE_NON_COPYABLE (LocalHttpServer)
};
