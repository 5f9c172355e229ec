/*
 * Runs a small HTTP server on the loopback interface that gives prepared replies and records the
 * requests it receives. One thread accepts connections and serves them in turn: it reads a
 * request, records it, wakes any waiting caller, then picks the reply by path. Custom replies move
 * to writer threads, and stalled connections stay open until stop(). One mutex guards the replies,
 * the recorded requests and the lists of writers and stalled connections, while an atomic flag
 * tells the loops to end.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Limits the wait for each further piece of a request, not for the whole request. Connections are
// read one at a time, so a silent client delays the next one, or a stop(), by up to this long.
constexpr int ioTimeoutMs = 5000;

sockaddr_in loopback (int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<uint16_t> (port));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    return address;
}

// After a bind to port 0 this is how the port the system chose becomes known. Returns 0 on
// failure.
int boundPort (int socket)
{
    sockaddr_in address {};
    socklen_t length = sizeof (address);
    if (::getsockname (socket, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return 0;
    return ntohs (address.sin_port);
}

// poll also reports a hang-up or an error, so true means that the next call will not block, not
// that data has arrived.
bool waitReadable (int socket, int timeoutMs)
{
    pollfd p { socket, POLLIN, 0 };
    return ::poll (&p, 1, timeoutMs) > 0;
}

/** Sends the bytes; false when the client has gone or, while waiting for it to take more, the
    server stops. */
bool sendBytes (int socket, const char* data, size_t size, const std::atomic<bool>& stopping)
{
    while (size > 0)
    {
        if (stopping.load())
            return false;
        // Waiting in slices of 50 ms brings the loop back to the stopping check while the socket
        // has no room.
        pollfd p { socket, POLLOUT, 0 };
        if (::poll (&p, 1, 50) <= 0)
            continue;
        // Without MSG_NOSIGNAL, a client that has closed its end would raise SIGPIPE, which by
        // default ends the whole process. send may also take only part of the data, hence the
        // loop.
        const auto sent = ::send (socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t> (sent);
    }
    return true;
}

bool sendAll (int socket, const juce::String& text, const std::atomic<bool>& stopping)
{
    return sendBytes (socket, text.toRawUTF8(), text.getNumBytesAsUTF8(), stopping);
}

juce::String reasonPhrase (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}
} // namespace

juce::String LocalHttpServer::Request::header (const juce::String& name) const
{
    // Header names ignore case, and the first match wins. Only the first colon splits the line, so
    // "Host: a:80" gives "a:80".
    for (const auto& line : headerLines)
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}

juce::StringArray LocalHttpServer::Request::linesNamed (const juce::StringArray& names) const
{
    juce::StringArray result;
    // Whole lines come back in the order received, repeated headers included.
    for (const auto& line : headerLines)
        if (names.contains (line.upToFirstOccurrenceOf (":", false, false).trim(), true))
            result.add (line);
    return result;
}

LocalHttpServer::LocalHttpServer()
{
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));
    // Port 0 asks the system for any free port.
    auto address = loopback (0);
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 16) != 0)
    {
        if (listener >= 0)
            ::close (listener);
        // A failed setup leaves -1 and no thread, which stop() allows for by testing both.
        listener = -1;
        return;
    }
    port = boundPort (listener);
    // The port is known before the thread starts, and the socket already listens, so a client may
    // connect before the first accept.
    thread = std::thread ([this]
        { run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    stop();
}

juce::String LocalHttpServer::baseAddress() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

void LocalHttpServer::setReply (const juce::String& path, const Reply& reply)
{
    const std::lock_guard<std::mutex> l (lock);
    replies[path] = reply;
}

void LocalHttpServer::queueReply (const juce::String& path, const Reply& reply)
{
    const std::lock_guard<std::mutex> l (lock);
    // Each queued reply is used once, in order, ahead of the one from setReply.
    queued[path].push_back (reply);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> l (lock);
    // Returns a copy, so the caller can go through it while the server records more.
    return requests;
}

int LocalHttpServer::getNumRequests() const
{
    const std::lock_guard<std::mutex> l (lock);
    return static_cast<int> (requests.size());
}

bool LocalHttpServer::waitForRequests (int n, int timeoutMs) const
{
    std::unique_lock<std::mutex> l (lock);
    // The count is tested before any waiting, so requests that arrived before this call are
    // included.
    return arrived.wait_for (l, std::chrono::milliseconds (timeoutMs), [&]
        { return static_cast<int> (requests.size()) >= n; });
}

void LocalHttpServer::clearRequests()
{
    const std::lock_guard<std::mutex> l (lock);
    requests.clear();
}

void LocalHttpServer::stop()
{
    // Only the first call does the work, so the destructor may follow an explicit stop().
    if (stopping.exchange (true))
        return;

    // The accepting thread must end first: it uses the listener and is the one that adds writers
    // and stalled connections.
    if (thread.joinable())
        thread.join();

    if (listener >= 0)
        ::close (listener);
    listener = -1;

    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> l (lock);
        for (auto s : stalledConnections)
            ::close (s);
        stalledConnections.clear();
        // The writers are joined after the lock is released, so one that needs the lock can still
        // finish. A custom writer has to return once its send gives false, or the join keeps
        // waiting.
        running.swap (writers);
    }
    for (auto& writer : running)
        writer.join();
}

// The port is bound only to learn a free number and never listens, so connecting to it is refused
// unless another socket takes it meanwhile.
int LocalHttpServer::closedPort()
{
    const int s = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = loopback (0);
    ::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    const auto free = boundPort (s);
    ::close (s);
    return free;
}

LocalHttpServer::Reply LocalHttpServer::replyFor (const juce::String& path)
{
    const std::lock_guard<std::mutex> l (lock);
    // With a 503 queued and a 200 set for a path, the first request gets 503 and later ones 200.
    if (auto q = queued.find (path); q != queued.end() && ! q->second.empty())
    {
        auto reply = q->second.front();
        q->second.erase (q->second.begin());
        return reply;
    }
    if (auto r = replies.find (path); r != replies.end())
        return r->second;
    return Reply::json (404, "{\"detail\": \"Not found.\"}");
}

void LocalHttpServer::run()
{
    while (! stopping.load())
    {
        // The short timeout lets the loop notice stopping when no client connects.
        if (! waitReadable (listener, 50))
            continue;

        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            serve (connection);
    }
}

// Owns the connection: every way out closes it or hands it to a writer thread or the stalled list.
void LocalHttpServer::serve (int connection)
{
    std::string received;
    size_t headEnd = std::string::npos;
    char buffer[4096];

    const auto readMore = [&]
    {
        if (! waitReadable (connection, ioTimeoutMs))
            return false;
        const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
        if (got <= 0)
            return false;
        received.append (buffer, static_cast<size_t> (got));
        return true;
    };

    // Searching everything received so far finds a blank line split across two reads. A request
    // whose head never completes is dropped unrecorded.
    while ((headEnd = received.find ("\r\n\r\n")) == std::string::npos)
        if (stopping.load() || ! readMore())
            return (void) ::close (connection);

    Request request;
    request.rawHead = juce::String::fromUTF8 (received.data(), static_cast<int> (headEnd + 2));
    // fromTokens splits at either character, so each "\r\n" leaves an empty string to remove.
    auto lines = juce::StringArray::fromTokens (request.rawHead, "\r\n", {});
    lines.removeEmptyStrings();
    const auto requestLine = lines[0];
    request.method = requestLine.upToFirstOccurrenceOf (" ", false, false);
    request.path = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    lines.remove (0);
    request.headerLines = lines;

    const auto contentLength = static_cast<size_t> (request.header ("Content-Length").getLargeIntValue());
    // Such a client holds its body back for this interim reply, so it must go out before the body
    // is awaited.
    if (request.header ("Expect").equalsIgnoreCase ("100-continue"))
        sendAll (connection, "HTTP/1.1 100 Continue\r\n\r\n", stopping);

    // The 4 is the length of the blank-line marker: with headEnd 100 and a length of 50, reading
    // goes on to 154 bytes. If the client stops early, the partial body is still recorded and
    // answered.
    while (received.size() - (headEnd + 4) < contentLength)
        if (stopping.load() || ! readMore())
            break;

    request.body = juce::String::fromUTF8 (received.data() + headEnd + 4, static_cast<int> (received.size() - (headEnd + 4)));

    // Replies are keyed by the path after the base address, without its leading slash.
    const auto path = request.path.upToFirstOccurrenceOf ("?", false, false).trimCharactersAtStart ("/");
    {
        // Recorded before the reply is sent, so a client that has its reply finds the request
        // here. The lock must be released before replyFor, which takes the same non-recursive
        // mutex.
        const std::lock_guard<std::mutex> l (lock);
        requests.push_back (request);
    }
    arrived.notify_all();

    const auto reply = replyFor (path);
    if (reply.mode == Reply::Mode::custom)
    {
        const std::lock_guard<std::mutex> l (lock);
        // The writer is copied into the thread because reply ends with this function. Its own
        // thread keeps a long reply from blocking further connections.
        writers.emplace_back ([this, connection, writer = reply.writer]
            {
                const Reply::Send send = [this, connection] (const void* data, size_t size)
                { return sendBytes (connection, static_cast<const char*> (data), size, stopping); };
                if (writer)
                    writer (send);
                ::shutdown (connection, SHUT_WR);
                ::close (connection); });
        return;
    }

    if (reply.mode == Reply::Mode::stall)
    {
        const std::lock_guard<std::mutex> l (lock);
        stalledConnections.push_back (connection);
        return;
    }

    const auto bodyBytes = static_cast<int> (reply.body.getNumBytesAsUTF8());
    // Real servers lead with a line like this one. It matters: the framework's libcurl reader
    // loses the first header line of every reply, which must not be one a test looks for.
    juce::String head = "HTTP/1.1 " + juce::String (reply.status) + " " + reasonPhrase (reply.status) + "\r\nServer: LocalHttpServer\r\n";
    for (const auto& line : reply.headerLines)
        head << line << "\r\n";
    head << "Content-Length: " << bodyBytes << "\r\nConnection: close\r\n\r\n";

    // The head still announces the full length: of a 100-byte body 50 bytes are sent before the
    // close, so the client sees a broken transfer.
    if (reply.mode == Reply::Mode::cutBody)
        sendAll (connection, head + juce::String::fromUTF8 (reply.body.toRawUTF8(), bodyBytes / 2), stopping);
    else
        sendAll (connection, head + reply.body, stopping);

    ::shutdown (connection, SHUT_WR);
    ::close (connection);
}
