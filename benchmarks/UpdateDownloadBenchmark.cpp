/*
 * Times a 64 MiB update download as a whole and in its separate parts: web stream, hash and part
 * file write. The fixtures share one random body, served over loopback by a plain socket server or
 * by the tests' local server, and its hash and size go into the download request as the expected
 * values. Each benchmark derives its throughput from the iteration count times 64 MiB, so the
 * whole can be set beside its parts.
 */
#include "ui/settings/UpdateDownload.h"

#include "platform/ExclusiveNewFile.h"
#include "support/LocalHttpServer.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <algorithm>
#include <unistd.h>

namespace
{
/** A loopback server that answers every connection with the same body, as fast as the socket
    takes it. Target: a 64 MiB update, hash included, at 100 MB/s or more. */
class BodyServer
{
public:
    // Binds and listens before it starts the thread, so the port is known and connections can
    // queue by the time base() is used. The body is copied, which gives each server 64 MiB of its
    // own.
    explicit BodyServer (const juce::MemoryBlock& bodyToServe)
        : body (bodyToServe)
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        // The address was bound with port 0, which lets the kernel pick a free port; getsockname
        // is how the chosen number is learned.
        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
        ::listen (listener, 4);
        thread = std::thread ([this]
            { serve(); });
    }

    ~BodyServer()
    {
        // The flag is set before the shutdown wakes the thread out of accept, so serve() finds it
        // set or gets a failed accept, and returns either way. The join comes last because the
        // thread uses the body and the listener.
        stopping = true;
        ::shutdown (listener, SHUT_RDWR);
        ::close (listener);
        thread.join();
    }

    juce::String base() const { return "http://127.0.0.1:" + juce::String (port) + "/"; }

private:
    // Takes one connection at a time; others wait in the listen queue until the current body is
    // sent.
    void serve()
    {
        while (! stopping)
        {
            const int connection = ::accept (listener, nullptr, nullptr);
            if (connection < 0)
                return;
            // The request is read but not looked at, so the path in the address makes no
            // difference to the answer.
            char request[4096];
            (void) ::recv (connection, request, sizeof (request), 0);
            const auto head = "HTTP/1.1 200 OK\r\nServer: bench\r\nContent-Length: " + juce::String ((juce::int64) body.getSize())
                              + "\r\nConnection: close\r\n\r\n";
            sendAll (connection, head.toRawUTF8(), head.getNumBytesAsUTF8());
            sendAll (connection, static_cast<const char*> (body.getData()), body.getSize());
            ::shutdown (connection, SHUT_WR);
            ::close (connection);
        }
    }

    static void sendAll (int connection, const char* data, size_t size)
    {
        while (size > 0)
        {
            // A send may take only part of the data, so the pointer and the remaining size move on
            // by what was accepted. MSG_NOSIGNAL turns a client that hung up into an error return
            // instead of a SIGPIPE that would end the process.
            const auto sent = ::send (connection, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            data += sent;
            size -= static_cast<size_t> (sent);
        }
    }

    juce::MemoryBlock body;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

constexpr size_t benchBytes = 64 * 1024 * 1024;

const juce::MemoryBlock& benchBody()
{
    // Built once, on first use, and then shared by reference. The fixed seed gives the same bytes
    // on every run.
    static const juce::MemoryBlock body = []
    {
        juce::MemoryBlock b (benchBytes);
        juce::Random random (7);
        random.fillBitsRandomly (b.getData(), b.getSize());
        return b;
    }();
    return body;
}

juce::String sha256Of (const juce::MemoryBlock& body)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, static_cast<const unsigned char*> (body.getData()), body.getSize());
    // Group size 0 leaves out the spaces between bytes, so the 32 byte digest becomes 64 hex
    // digits in a row.
    return juce::String::toHexString (digest, (int) sizeof (digest), 0).toLowerCase();
}

juce::File benchFolder()
{
    // The random name keeps runs apart; the caller deletes the folder when it is done.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

/** The whole download: connect, stream, hash, part file, fsync and the move into place. */
void runDownloads (benchmark::State& state, const juce::String& base)
{
    const auto folder = benchFolder();
    UpdateDownload::Request request;
    request.address = base + "update.tar.gz";
    // Hashing the body here, ahead of the loop, keeps this extra pass over 64 MiB out of the
    // measured time.
    request.expectedSha256 = sha256Of (benchBody());
    request.expectedSize = (juce::int64) benchBytes;
    request.folder = folder;
    request.updateBase = base;

    for (auto _ : state)
    {
        UpdateDownload download (request);
        const auto result = download.runNow();
        if (result.outcome != UpdateDownload::Outcome::saved)
            state.SkipWithError ("the download did not save its file");
        // Removing the saved file is not part of a download, so the clock stands still for it, and
        // the next iteration starts without that file.
        state.PauseTiming();
        result.savedFile.deleteFile();
        state.ResumeTiming();
    }
    // Five iterations count as 5 x 67108864 bytes. At the 100 MB/s target one download takes about
    // 0.67 s.
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (benchBytes));
    folder.deleteRecursively();
}

void updateDownload64MiB (benchmark::State& state)
{
    BodyServer server (benchBody());
    runDownloads (state, server.base());
}

/** The same against the tests' local server (its answer written on a thread of its own). */
void updateDownload64MiBLocalServer (benchmark::State& state)
{
    LocalHttpServer server;
    server.setReply ("update.tar.gz", LocalHttpServer::Reply::written ([] (const LocalHttpServer::Reply::Send& send)
        {
            const auto& body = benchBody();
            const auto head = "HTTP/1.1 200 OK\r\nContent-Length: " + juce::String ((juce::int64) body.getSize()) + "\r\nConnection: close\r\n\r\n";
            if (! send (head.toRawUTF8(), head.getNumBytesAsUTF8()))
                return;
            // The body goes out in 1 MiB pieces, 64 in all; the min trims the last one when a body
            // is no multiple of the piece. A failed send ends the answer early.
            constexpr size_t piece = 1 << 20;
            for (size_t at = 0; at < body.getSize(); at += piece)
                if (! send (static_cast<const char*> (body.getData()) + at, std::min (piece, body.getSize() - at)))
                    return; }));
    runDownloads (state, server.baseAddress());
}

/** The parts on their own: the framework's web stream by read size, the hash, the part file. */
void webStreamRead64MiB (benchmark::State& state)
{
    BodyServer server (benchBody());
    const auto chunk = static_cast<int> (state.range (0));
    std::vector<char> buffer (static_cast<size_t> (chunk));
    for (auto _ : state)
    {
        juce::WebInputStream stream (juce::URL (server.base() + "x"), false);
        stream.withNumRedirectsToFollow (0);
        if (! stream.connect (nullptr))
            state.SkipWithError ("no connection");
        // Counting the bytes tells a complete body from a stream that ended early, as the read
        // loop stops on both the end and an error.
        size_t total = 0;
        for (int got; (got = stream.read (buffer.data(), chunk)) > 0;)
            total += static_cast<size_t> (got);
        if (total != benchBytes)
            state.SkipWithError ("short body");
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (benchBytes));
}

void sha256Of64MiB (benchmark::State& state)
{
    // Fetched before the loop so that filling the body is not timed.
    const auto& body = benchBody();
    for (auto _ : state)
        benchmark::DoNotOptimize (sha256Of (body));
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (benchBytes));
}

void partFileWrite64MiB (benchmark::State& state)
{
    const auto folder = benchFolder();
    const auto& body = benchBody();
    // The chunk is the size of one write: 65536 makes 1024 writes per file, 1 << 20 makes 64.
    const auto chunk = static_cast<size_t> (state.range (0));
    for (auto _ : state)
    {
        const auto file = folder.getChildFile ("part");
        ExclusiveNewFile out;
        out.create (file);
        for (size_t at = 0; at < body.getSize(); at += chunk)
            out.write (static_cast<const char*> (body.getData()) + at, std::min (chunk, body.getSize() - at));
        out.close();
        // Only creating, writing and closing are timed. The file is deleted off the clock so that
        // the same name is free for the next create.
        state.PauseTiming();
        file.deleteFile();
        state.ResumeTiming();
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (benchBytes));
    folder.deleteRecursively();
}
} // namespace

// Wall time is used because part of the work runs on the server's thread and in waiting on the
// socket, which the CPU time of the benchmark's thread would not show.
BENCHMARK (updateDownload64MiB)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (updateDownload64MiBLocalServer)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (webStreamRead64MiB)->Arg (65536)->Arg (1 << 20)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (sha256Of64MiB)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (partFileWrite64MiB)->Arg (65536)->Arg (1 << 20)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
