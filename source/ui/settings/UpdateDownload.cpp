/*
 * Fetches one file over HTTP on a worker thread and puts it under its final name once size and
 * hash agree. runNow does the work in order: check the request, follow redirects hop by hop,
 * settle the expected size, stream the body into a part file, verify, rename. The worker shares
 * atomic counters and a cancel flag with other threads, plus a pointer to the current stream
 * guarded by streamLock. run posts the result to the message thread through a weak reference, so
 * the object may be gone by then.
 */
#include "ui/settings/UpdateDownload.h"

#include "platform/ExclusiveFileMove.h"
#include "platform/ExclusiveNewFile.h"
#include "platform/Sha256.h"
#include "ui/settings/UpdateDownloadRules.h"

#include <cerrno>
#include <memory>
#include <vector>

namespace
{
constexpr int connectionTimeoutMs = 60000;
constexpr int maxNameAttempts = 1000;
// The file is written in blocks at least this large: the file system takes them many times
// faster than small writes.
constexpr size_t writeBlockBytes = size_t (1) << 20;

bool isRedirectStatus (int status)
{
    // Other 3xx codes, such as 304, are not followed and end as badStatus.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/** Creates "<name>.part" (or a numbered one) exclusively; the file made, or none. */
juce::File createPartFile (ExclusiveNewFile& file, const juce::File& folder, const juce::String& name)
{
    for (int n = 0; n < maxNameAttempts; ++n)
    {
        const auto candidate = folder.getChildFile (UpdateDownloadRules::numberedName (name, n) + ".part");
        if (file.create (candidate))
            return candidate;
        // EEXIST means the name is taken, so the next number is tried. Another error would
        // probably hit every name alike, so the search ends. errno has to be read before any other
        // call can change it.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

/** Puts the finished part file under the name, or its first free numbered form. */
juce::File moveIntoPlace (const juce::File& part, const juce::File& folder, const juce::String& name)
{
    for (int n = 0; n < maxNameAttempts; ++n)
    {
        const auto target = folder.getChildFile (UpdateDownloadRules::numberedName (name, n));
        // The move itself finds out whether the name is free; a separate check beforehand would
        // leave a gap in which another program could take it. The number found here need not match
        // the part file's.
        if (moveFileIfTargetAbsent (part, target))
            return target;
        // With the part file gone no further name can succeed.
        if (! part.existsAsFile())
            return {};
    }
    return {};
}
} // namespace

UpdateDownload::UpdateDownload (Request r)
    : juce::Thread ("UpdateDownload")
    , request (std::move (r))
{
}

UpdateDownload::~UpdateDownload()
{
    // The order matters: clearing the reference first makes an already posted result find nothing,
    // then the transfer is cancelled, and the join waits without a time limit so the thread never
    // outlives the members it uses.
    masterReference.clear();
    cancel();
    stopThread (-1);
}

bool UpdateDownload::start()
{
    weakThis = this;
    return startThread();
}

void UpdateDownload::cancel()
{
    // The flag is set before the lock is taken, while runNow publishes its stream before testing
    // the flag. Whichever comes first, either this call sees the stream or the worker sees the
    // flag.
    cancelled = true;
    signalThreadShouldExit();
    // Holding the lock keeps the stream alive during the call, since the worker must take it to
    // withdraw or replace the pointer before destroying that stream.
    const std::lock_guard<std::mutex> guard (streamLock);
    if (currentStream != nullptr)
        currentStream->cancel();
}

void UpdateDownload::run()
{
    auto result = runNow();
    juce::MessageManager::callAsync ([weakSelf = weakThis, result]
        {
            if (auto* self = weakSelf.get())
                if (self->onFinished)
                    self->onFinished (result); });
}

UpdateDownload::Result UpdateDownload::runNow()
{
    auto finish = [] (Outcome outcome, juce::File file = {})
    { return Result { outcome, std::move (file) }; };

    // Upper-case digits are refused too, because the final comparison with the computed hash is
    // case-sensitive.
    if (request.expectedSha256.length() != 64 || ! request.expectedSha256.containsOnly ("0123456789abcdef"))
        return finish (Outcome::noHash);
    // The reply's size is no licence to fill the disk: refused before anything is fetched.
    if (request.expectedSize > maxBytes)
        return finish (Outcome::badSize);
    if (! UpdateDownloadRules::isPermittedAddress (request.address, request.updateBase))
        return finish (Outcome::refusedAddress);
    if (! request.folder.isDirectory() && ! request.folder.createDirectory())
        return finish (Outcome::writeFailed);
    auto address = request.address;
    std::unique_ptr<juce::WebInputStream> stream;
    // Declared after the stream, so the published pointer is cleared before any stream it may
    // point at goes, on every return (a cancel between two redirect hops included).
    struct StreamRelease
    {
        UpdateDownload& owner;
        ~StreamRelease()
        {
            const std::lock_guard<std::mutex> guard (owner.streamLock);
            owner.currentStream = nullptr;
        }
    } release { *this };

    for (int hop = 0;; ++hop)
    {
        if (shouldStop())
            return finish (Outcome::cancelled);

        auto next = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
        next->withExtraHeaders ("Accept: */*")
            .withConnectionTimeout (connectionTimeoutMs)
            .withNumRedirectsToFollow (0);
        {
            const std::lock_guard<std::mutex> guard (streamLock);
            currentStream = next.get();
        }
        // The stream is published before connecting, so that a cancel reaches a slow connect.
        const bool connected = ! shouldStop() && next->connect (nullptr) && next->getStatusCode() > 0;
        // Destroys the previous hop's stream; currentStream already points at the new one, so a
        // cancel cannot reach the old.
        stream = std::move (next);
        if (shouldStop())
            break;
        if (! connected)
            break;

        const auto status = stream->getStatusCode();
        if (! isRedirectStatus (status))
            break;

        // Redirects are followed here, one by one, so that each hop is checked.
        const auto location = UpdateDownloadRules::headerValue (stream->getResponseHeaders(), "Location").trim();
        const auto resolved = UpdateDownloadRules::resolveLocation (address, location);
        // Hops 0 to 9 may each redirect, which allows ten redirects; an eleventh, met at hop 10,
        // is refused.
        if (location.isEmpty() || hop >= maxRedirects || ! UpdateDownloadRules::isPermittedAddress (resolved, request.updateBase))
        {
            const std::lock_guard<std::mutex> guard (streamLock);
            currentStream = nullptr;
            return finish (Outcome::refusedAddress);
        }
        address = resolved;
    }

    // Tested before the status, because a cancelled connect would otherwise be reported as
    // unreachable.
    if (shouldStop())
        return finish (Outcome::cancelled);
    if (stream == nullptr || stream->getStatusCode() <= 0)
        return finish (Outcome::unreachable);
    if (stream->getStatusCode() < 200 || stream->getStatusCode() > 299)
        return finish (Outcome::badStatus);

    const auto announced = stream->getTotalLength();
    if (request.expectedSize > 0 && announced >= 0 && announced != request.expectedSize)
        return finish (Outcome::badSize);
    if (announced > maxBytes)
        return finish (Outcome::badSize);
    // The reply's size wins over the server's; zero or less counts as not given. With -1 and an
    // announced 5000, both expected and cap are 5000; with neither known, expected stays -1 and
    // maxBytes is the cap.
    const auto expected = request.expectedSize > 0 ? request.expectedSize : announced;
    const auto cap = expected >= 0 ? expected : maxBytes;
    totalBytes = expected;

    const auto name = UpdateDownloadRules::chooseFileName (stream->getResponseHeaders(), address, request.address);
    ExclusiveNewFile file;
    const auto part = createPartFile (file, request.folder, name);
    if (part == juce::File())
        return finish (Outcome::writeFailed);

    // From here on every failure must leave through fail, not finish, or the part file would stay
    // behind. The file is closed before it is deleted.
    auto fail = [&] (Outcome outcome)
    {
        file.close();
        part.deleteFile();
        return finish (outcome);
    };

    Sha256 hash;
    // Room for one full read on top of an almost full block: blockFill is below 1048576 before
    // each read, so a read of up to 1048576 bytes always fits.
    std::vector<unsigned char> block (writeBlockBytes + chunkBytes);
    size_t blockFill = 0;
    juce::int64 received = 0;
    for (;;)
    {
        if (shouldStop())
            return fail (Outcome::cancelled);

        auto* chunk = block.data() + blockFill;
        const auto got = stream->read (chunk, chunkBytes);
        if (got <= 0)
            break;
        received += got;
        // Checked before hashing and writing, so bytes beyond the cap never reach the disk.
        if (received > cap)
            return fail (Outcome::badSize);
        hash.update (chunk, static_cast<size_t> (got));
        blockFill += static_cast<size_t> (got);
        if (blockFill >= writeBlockBytes)
        {
            if (! file.write (block.data(), blockFill))
                return fail (Outcome::writeFailed);
            blockFill = 0;
        }
        bytesReceived = received;
    }

    // A read error or a cut connection reads as the end of the body: only the count tells.
    if (shouldStop())
        return fail (Outcome::cancelled);
    // For example, 4200 bytes of an expected 5000 end as badSize. When no size is known, a cut
    // body is left for the hash to catch.
    if (expected >= 0 && received != expected)
        return fail (Outcome::badSize);
    // The last bytes seldom fill a whole block, so the remainder is written here.
    if (blockFill > 0 && ! file.write (block.data(), blockFill))
        return fail (Outcome::writeFailed);
    if (! file.close())
        return fail (Outcome::writeFailed);

    // The hash covers the bytes as received, not as read back from disk, which is why each write
    // and the close must have succeeded first.
    if (hash.finishHex() != request.expectedSha256)
        return fail (Outcome::badHash);

    const auto saved = moveIntoPlace (part, request.folder, name);
    if (saved == juce::File())
        return fail (Outcome::writeFailed);
    return finish (Outcome::saved, saved);
}

juce::String UpdateDownload::describe (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::saved:
            return "saved";
        case Outcome::cancelled:
            return "cancelled";
        case Outcome::refusedAddress:
            return "refused address";
        case Outcome::noHash:
            return "no hash";
        case Outcome::unreachable:
            return "unreachable";
        case Outcome::badStatus:
            return "bad status";
        case Outcome::badSize:
            return "bad size";
        case Outcome::badHash:
            return "bad hash";
        case Outcome::writeFailed:
            return "write failed";
    }
    return {};
}
