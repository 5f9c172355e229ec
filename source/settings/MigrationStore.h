#pragma once

#include "settings/MigrationTypes.h"

namespace Migration
{
/** Where runs are recorded and logged, and the lock that keeps two instances from running
    shared migrations at once. Called on the registry's thread. */
class Store
{
public:
    virtual ~Store() = default;

    /** Whether a completion record exists for a definition id. */
    virtual bool hasRecord (const std::string& id) = 0;
    /** Records a finished run under its id. */
    virtual void recordCompletion (const std::string& id, const Result& result) = 0;
    /** Appends one line to the log. */
    virtual void appendLog (const std::string& text) = 0;
    /** True when this instance now holds the cross-instance lock. */
    virtual bool tryAcquireLock() = 0;
    /** Gives up the lock taken by tryAcquireLock. */
    virtual void releaseLock() = 0;
};
} // namespace Migration
