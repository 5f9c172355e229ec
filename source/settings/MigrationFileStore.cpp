#include "settings/MigrationFileStore.h"

#include "core/DamagedFile.h"
#include "core/DataFolders.h"
#include "core/UntrustedText.h"
#include "platform/ExclusiveFileMove.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>

namespace Migration
{
namespace
{
    /** A hidden file beside the target that no other writer can be using. */
    juce::File makeTemporarySibling (const juce::File& target)
    {
        // The framework's shared random generator is not safe across threads.
        std::random_device device;
        const auto suffix = juce::String::toHexString ((juce::int64) (((std::uint64_t) device() << 32) | device()));
        return target.getSiblingFile ("." + target.getFileName() + "." + suffix + ".tmp");
    }

    bool writeTemporary (const juce::File& temp, const juce::String& text)
    {
        if (! temp.replaceWithText (text, false, false, nullptr))
        {
            temp.deleteFile();
            return false;
        }
        return true;
    }

    /** Writes the whole text to a temporary file, then swaps it in, so that readers never see
        a half-written file. */
    bool replaceViaTemporary (const juce::File& target, const juce::String& text)
    {
        const auto temp = makeTemporarySibling (target);
        if (! writeTemporary (temp, text))
            return false;

        if (target.isDirectory() || ! temp.replaceFileIn (target))
        {
            temp.deleteFile();
            return false;
        }
        return true;
    }

    /** As replaceViaTemporary, but only when no file of that name exists. */
    bool createViaTemporary (const juce::File& target, const juce::String& text)
    {
        const auto temp = makeTemporarySibling (target);
        if (! writeTemporary (temp, text))
            return false;

        if (! moveFileIfTargetAbsent (temp, target))
        {
            temp.deleteFile();
            return false;
        }
        return true;
    }

    /** A plain rename: the framework's move falls back to copying, which is not atomic. */
    bool renameAtomically (const juce::File& source, const juce::File& target)
    {
        return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    }

    juce::String toMultiLineJson (const juce::var& object)
    {
        // The framework's multi-line form already indents by two and breaks lines with CR LF.
        return juce::JSON::toString (object, false);
    }
} // namespace

FileStore::FileStore (juce::String productNameToUse)
    : productName (std::move (productNameToUse))
{
}

FileStore::~FileStore()
{
    if (holdsLock())
        releaseLock();
}

juce::File FileStore::getStoreFolder() const
{
    const auto company = getCompanyDataFolder();
    if (company == juce::File())
        return {};

    const auto folder = company.getChildFile ("shared").getChildFile ("state");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::var FileStore::loadRecords() const
{
    const auto folder = getStoreFolder();
    if (folder == juce::File())
        return {};

    const auto file = folder.getChildFile (recordsFileName);
    if (! file.existsAsFile())
        return {};

    juce::var parsed;
    if (UntrustedText::parseJsonFile (file, parsed).failed())
        return {};
    return parsed;
}

bool FileStore::hasRecord (const std::string& id)
{
    const auto records = loadRecords();
    if (auto* object = records.getDynamicObject())
        return object->hasProperty (juce::Identifier (juce::String (id)));
    return false;
}

void FileStore::recordCompletion (const std::string& id, const Result& result)
{
    const auto folder = getStoreFolder();
    if (folder == juce::File() || id.empty())
        return;

    auto records = loadRecords();
    if (records.getDynamicObject() == nullptr)
    {
        // Records that cannot be read are kept aside, not replaced by this one record.
        if (const auto file = folder.getChildFile (recordsFileName); file.existsAsFile())
        {
            juce::File copy;
            if (const auto moved = setDamagedFileAside (file, copy); moved.failed())
            {
                appendLog (id + ": not recorded: " + moved.getErrorMessage().toStdString());
                return;
            }
            appendLog (std::string (recordsFileName) + " could not be read; kept as " + copy.getFileName().toStdString());
        }
        records = juce::var (new juce::DynamicObject());
    }

    auto* record = new juce::DynamicObject();
    record->setProperty ("completedAt", formatTimestamp (juce::Time::getCurrentTime()));
    record->setProperty ("product", productName);
    record->setProperty ("migrated", result.migrated);
    record->setProperty ("skipped", result.skipped);
    record->setProperty ("failed", result.failed);

    // Setting an existing name keeps its place among the records.
    records.getDynamicObject()->setProperty (juce::Identifier (juce::String (id)), juce::var (record));

    replaceViaTemporary (folder.getChildFile (recordsFileName), toMultiLineJson (records));
}

void FileStore::appendLog (const std::string& text)
{
    const auto folder = getStoreFolder();
    if (folder == juce::File())
        return;

    auto body = juce::String::fromUTF8 (text.c_str(), (int) text.size());
    body = body.replace ("\r\n", "\n").replace ("\n", "\r\n");

    const auto line = formatTimestamp (juce::Time::getCurrentTime()) + " [" + productName + "] " + body + "\r\n";

    juce::FileOutputStream out (folder.getChildFile (logFileName));
    if (out.failedToOpen())
        return;
    out.writeText (line, false, false, nullptr);
    out.flush();
}

bool FileStore::tryAcquireLock()
{
    const auto folder = getStoreFolder();
    if (folder == juce::File())
        return false;

    const auto lockFile = folder.getChildFile (lockFileName);

    if (lockFile.existsAsFile())
    {
        const auto modifiedMs = lockFile.getLastModificationTime().toMilliseconds();
        const auto nowMs = juce::Time::currentTimeMillis();
        const double ageMinutes = (double) (nowMs - modifiedMs) * 0.001 / 60.0;

        if (ageMinutes < staleLockMinutes)
            return false;

        // Take the stale lock out of the way under a private name first: when another instance
        // has just replaced it with a fresh one, that fresh lock goes back untouched.
        const auto aside = makeTemporarySibling (lockFile);
        if (renameAtomically (lockFile, aside))
        {
            const auto asideAgeMinutes = (double) (nowMs - aside.getLastModificationTime().toMilliseconds()) * 0.001 / 60.0;
            if (asideAgeMinutes < staleLockMinutes)
            {
                if (! moveFileIfTargetAbsent (aside, lockFile))
                    aside.deleteFile();
                return false;
            }
            aside.deleteFile();
        }
    }

    auto* content = new juce::DynamicObject();
    content->setProperty ("product", productName);
    content->setProperty ("acquiredAt", formatTimestamp (juce::Time::getCurrentTime()));
    const auto text = toMultiLineJson (juce::var (content));

    if (! createViaTemporary (lockFile, text))
        return false;

    heldLockText = text;
    return true;
}

void FileStore::releaseLock()
{
    if (! holdsLock())
        return;

    const auto expected = heldLockText;
    heldLockText = {};

    const auto folder = getStoreFolder();
    if (folder == juce::File())
        return;

    // Only our own lock is removed: once it went stale another instance may hold a new one.
    const auto lockFile = folder.getChildFile (lockFileName);
    const auto aside = makeTemporarySibling (lockFile);
    if (! lockFile.existsAsFile() || ! renameAtomically (lockFile, aside))
        return;

    if (aside.loadFileAsString() == expected)
        aside.deleteFile();
    else if (! moveFileIfTargetAbsent (aside, lockFile))
        aside.deleteFile();
}

juce::String FileStore::formatTimestamp (juce::Time time)
{
    int offsetMinutes = 0;
    {
        // The C library guards its time-zone state with a lock that thread checkers cannot
        // see; taking our own keeps concurrent stores quiet under them.
        static std::mutex timeZoneLock;
        const std::lock_guard<std::mutex> lock (timeZoneLock);
        offsetMinutes = time.getUTCOffsetSeconds() / 60;
    }
    const double seconds = time.getSeconds() + time.getMilliseconds() / 1000.0;

    auto text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%06.3f",
        time.getYear(), time.getMonth() + 1, time.getDayOfMonth(), time.getHours(), time.getMinutes(), seconds);

    if (offsetMinutes == 0)
        return text + "Z";

    const int magnitude = std::abs (offsetMinutes);
    return text + juce::String::formatted ("%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}
} // namespace Migration
