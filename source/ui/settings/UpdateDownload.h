#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>

/** One update download on a thread of its own, owned by whoever shows it.

    Every address it touches (the start, each redirect, followed by hand) must be permitted by
    the update base; the status must be 2xx; the size is capped and must match what the reply
    and the server announce; the bytes go into an exclusively created "<name>.part" file with
    their SHA-256 computed on the way, and only a matching hash puts the file under its own
    name, numbered when taken, never replacing anything. Any other end removes the part file.
    The file is never made executable nor run.

    cancel() and the destructor stop the transfer and wait for the thread; the finish callback
    is posted to the message thread and dropped once this object has gone. Progress is read
    from any thread.
*/
class UpdateDownload : private juce::Thread
{
public:
    enum class Outcome
    {
        saved,
        cancelled,
        refusedAddress,
        noHash,
        unreachable,
        badStatus,
        badSize,
        badHash,
        writeFailed
    };

    struct Request
    {
        juce::String address;
        /** Lower-case hex SHA-256 of the file; required. */
        juce::String expectedSha256;
        /** -1 when the reply gave none. */
        juce::int64 expectedSize = -1;
        juce::File folder;
        /** The update service's base address: what addresses must match. */
        juce::String updateBase;
    };

    struct Result
    {
        Outcome outcome = Outcome::cancelled;
        juce::File savedFile;
    };

    /** No body larger than this is taken, whatever size the reply or the server gives. */
    static constexpr juce::int64 maxBytes = juce::int64 (1) << 30;
    /** One read of the body: progress and cancels are seen at this step. The framework's web
        stream costs far less per byte in large reads. */
    static constexpr int chunkBytes = 1 << 20;
    static constexpr int maxRedirects = 10;

    explicit UpdateDownload (Request request);
    ~UpdateDownload() override;

    /** Message thread; runs once on the message thread when the download has ended. */
    std::function<void (const Result&)> onFinished;

    /** False when the thread could not be started (nothing will be posted then). */
    bool start();
    /** Stops the transfer; the outcome is "cancelled" unless it had already ended. */
    void cancel();

    juce::int64 getBytesReceived() const noexcept { return bytesReceived.load(); }
    /** -1 while the size is unknown. */
    juce::int64 getTotalBytes() const noexcept { return totalBytes.load(); }

    /** The whole download on the calling thread (the thread's body; benchmarks). */
    Result runNow();

    static juce::String describe (Outcome outcome);

private:
    void run() override;
    bool shouldStop() const noexcept { return cancelled.load(); }

    const Request request;
    std::atomic<bool> cancelled { false };
    std::atomic<juce::int64> bytesReceived { 0 }, totalBytes { -1 };
    std::mutex streamLock;
    /** Made on the message thread before the thread starts: the thread only copies it. */
    juce::WeakReference<UpdateDownload> weakThis;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateDownload)
    JUCE_DECLARE_NON_COPYABLE (UpdateDownload)
};
