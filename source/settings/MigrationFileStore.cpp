#include "settings/MigrationFileStore.h"

#include "core/DamagedFile.h"
#include "core/DataFolders.h"
#include "core/IsoTimestamp.h"
#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "platform/FolderRemovalLock.h"

#include <cmath>

namespace Migration
{
namespace
{
    // Removals take a moment; a holder that stops for longer than this leaves the lock in place.
    constexpr int removalWaitMilliseconds = 2000;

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

    SafeFileWrite::replaceWithText (folder.getChildFile (recordsFileName), toMultiLineJson (records));
}

void FileStore::appendLog (const std::string& text)
{
    const auto folder = getStoreFolder();
    if (folder == juce::File())
        return;

    auto body = juce::String::fromUTF8 (text.c_str(), (int) text.size());
    body = body.replace ("\r\n", "\n").replace ("\n", "\r\n");

    const auto line = formatTimestamp (juce::Time::getCurrentTime()) + " [" + productName + "] " + body + "\r\n";

    // A full log moves aside whole, replacing the one moved aside before.
    const auto logFile = folder.getChildFile (logFileName);
    if (logFile.getSize() > maxLogBytes)
        SafeFileWrite::renameReplacing (logFile, folder.getChildFile (juce::String (logFileName) + ".1"));

    juce::FileOutputStream out (logFile);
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

        // Dated in the future by more than the limit, the lock is as stale as one that old:
        // a clock set back must not block every shared migration until it catches up.
        if (std::abs (ageMinutes) < staleLockMinutes)
            return false;

        // Another instance may have broken it a moment ago and taken a fresh one: judged again
        // where no other removal can come in between, only the stale lock goes.
        const auto staleText = lockFile.loadFileAsString();
        const FolderRemovalLock removal (folder, removalWaitMilliseconds);
        if (! removal.isHeld() || lockFile.loadFileAsString() != staleText)
            return false;
        const auto nowAgeMinutes = (double) (nowMs - lockFile.getLastModificationTime().toMilliseconds()) * 0.001 / 60.0;
        if (lockFile.existsAsFile() && std::abs (nowAgeMinutes) < staleLockMinutes)
            return false;
        lockFile.deleteFile();
    }

    auto* content = new juce::DynamicObject();
    content->setProperty ("product", productName);
    content->setProperty ("acquiredAt", formatTimestamp (juce::Time::getCurrentTime()));
    const auto text = toMultiLineJson (juce::var (content));

    if (! SafeFileWrite::createWithText (lockFile, text))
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
    const FolderRemovalLock removal (folder, removalWaitMilliseconds);
    if (removal.isHeld() && lockFile.loadFileAsString() == expected)
        lockFile.deleteFile();
}

juce::String FileStore::formatTimestamp (juce::Time time)
{
    return formatLocalIsoTimestamp (time);
}
} // namespace Migration
