#include "ui/settings/UpdateDownload.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
/** A loopback server that answers every connection with the same body, as fast as the socket
    takes it. Target: a 64 MiB update, hash included, at 100 MB/s or more. */
class BodyServer
{
public:
    explicit BodyServer (const juce::MemoryBlock& bodyToServe)
        : body (bodyToServe)
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
        ::listen (listener, 4);
        thread = std::thread ([this]
            { serve(); });
    }

    ~BodyServer()
    {
        stopping = true;
        ::shutdown (listener, SHUT_RDWR);
        ::close (listener);
        thread.join();
    }

    juce::String base() const { return "http://127.0.0.1:" + juce::String (port) + "/"; }

private:
    void serve()
    {
        while (! stopping)
        {
            const int connection = ::accept (listener, nullptr, nullptr);
            if (connection < 0)
                return;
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

void updateDownload64MiB (benchmark::State& state)
{
    constexpr size_t size = 64 * 1024 * 1024;
    juce::MemoryBlock body (size);
    juce::Random random (7);
    random.fillBitsRandomly (body.getData(), body.getSize());

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, static_cast<const unsigned char*> (body.getData()), body.getSize());

    BodyServer server (body);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString());
    folder.createDirectory();

    UpdateDownload::Request request;
    request.address = server.base() + "update.tar.gz";
    request.expectedSha256 = juce::String::toHexString (digest, (int) sizeof (digest), 0).toLowerCase();
    request.expectedSize = (juce::int64) size;
    request.folder = folder;
    request.updateBase = server.base();

    for (auto _ : state)
    {
        UpdateDownload download (request);
        const auto result = download.runNow();
        if (result.outcome != UpdateDownload::Outcome::saved)
            state.SkipWithError ("the download did not save its file");
        state.PauseTiming();
        result.savedFile.deleteFile();
        state.ResumeTiming();
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (size));
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (updateDownload64MiB)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
