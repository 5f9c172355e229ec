#pragma once

#include "settings/MigrationStore.h"

#include <juce_core/juce_core.h>

namespace Migration
{
/** The store every deliverable uses: three files in "shared"/"state" below the company data
    folder, shared by all products, deliverables and instances on the machine.

    - "migrations.json": one completion record per migration id (a file that cannot be read is
      set aside as a dated ".damaged" copy before the next record is written, and logged);
    - "migrations.log": every result line, appended; past 1 MiB it moves to "migrations.log.1"
      (replacing the one there) and a new log starts;
    - "migrations.lock": held while a shared migration runs; dated more than ten minutes
      before or after the present it is stale.

    Keeps no file open and no cache. Runs on the registry's thread. When the data folder
    cannot be found nothing is written and the lock is never granted.
*/
class FileStore final : public Store
{
public:
    explicit FileStore (juce::String productNameToUse);
    /** Gives up a lock this instance still holds. */
    ~FileStore() override;

    bool hasRecord (const std::string& id) override;
    void recordCompletion (const std::string& id, const Result& result) override;
    void appendLog (const std::string& text) override;
    bool tryAcquireLock() override;
    void releaseLock() override;

    /** "shared"/"state" below the company folder, created when missing; empty when there is
        no data folder. */
    juce::File getStoreFolder() const;

    /** The parsed "migrations.json", or a void var when it is missing or does not parse. */
    juce::var loadRecords() const;

    /** Whether this instance holds the lock it took. */
    bool holdsLock() const noexcept { return heldLockText.isNotEmpty(); }

    /** Local time in ISO 8601 with milliseconds and UTC offset ("Z" for a zero offset). */
    static juce::String formatTimestamp (juce::Time time);

    static constexpr const char* recordsFileName = "migrations.json";
    static constexpr const char* logFileName = "migrations.log";
    static constexpr const char* lockFileName = "migrations.lock";
    static constexpr double staleLockMinutes = 10.0;
    static constexpr juce::int64 maxLogBytes = 1024 * 1024;

    const juce::String productName;

private:
    juce::String heldLockText; // exactly what this instance wrote into the lock file

    JUCE_DECLARE_NON_COPYABLE (FileStore)
};
} // namespace Migration
