#pragma once

#include <functional>
#include <string>
#include <vector>

/*  One-off data migrations: changes to files users already have on disk that a new version
    carries out once. The registry keeps the definitions and runs them; a store records,
    logs and locks across instances.
*/
namespace Migration
{
/** When a definition runs. */
enum class Trigger : int
{
    automaticSilent = 0, // run by runAutomaticMigrations, never shown or counted
    automaticAnnounced = 1, // run automatically after the silent ones; announced when it migrated something
    manual = 2 // only when the user starts it
};

/** Whether a run must hold the cross-instance lock. */
enum class Scope : int
{
    local = 0,
    shared = 1
};

/** Something that must hold before a definition may run. An empty isMet counts as met. */
struct Precondition
{
    std::function<bool()> isMet;
    const char* messageKey = nullptr;
    const char* actionKey = nullptr;
    std::function<void()> action;
};

/** Counts of one run and its log lines. */
struct Result
{
    int migrated = 0;
    int skipped = 0;
    int failed = 0;
    bool changed = false; // the worker changed user data and wants follow-up work
    std::vector<std::string> lines;
};

/** Progress of a run; a worker bumps done after each item and then reports. */
struct Progress
{
    int done = 0;
    int total = 0;
    std::function<void (int, int)> onProgress;

    /** Counts one processed item and reports it. */
    void advance()
    {
        ++done;
        if (onProgress)
            onProgress (done, total);
    }
};

/** Which items of a definition a selection run covers. */
struct Selection
{
    bool all = false;
    std::vector<std::string> itemIds;
    std::vector<std::string> copyItemIds; // handed to runSelection untouched
};

/** One selectable row offered by a definition. */
struct Item
{
    std::string id;
    std::string label;
    const char* noteKey = nullptr;
    std::string groupLabel;
    std::string groupKey;
    bool available = true;
    const char* unavailableReasonKey = nullptr;
    bool defaultSelected = false;
    bool copyable = false;
    /** Stored with the user's choice when the dialog first lists the item. */
    bool keepCopyDefault = false;
};

/** One migration. The id is dated and versioned; a changed migration gets a new id. */
struct Definition
{
    std::string id;
    const char* titleKey = nullptr;
    const char* descriptionKey = nullptr; // may hold "{count}"
    Trigger trigger = Trigger::manual;
    Scope scope = Scope::shared;
    std::vector<Precondition> preconditions;
    std::function<int()> countPending; // without it the definition is never pending
    /** A cheap fingerprint of what countPending reads (such as the names, sizes and dates of
        the files in its folders). With one, the automatic pass runs the definition at most
        once per process until the fingerprint changes: a clean-up that fails is then not
        retried, and logged, at every processor construction and state load. */
    std::function<std::string()> inputStamp;
    std::function<Result (Progress&)> run;
    std::function<std::vector<Item>()> listItems;
    std::function<Result (Progress&, const Selection&)> runSelection;
    const char* actionLabelKey = nullptr;
    std::function<void (std::function<void (bool)>)> syncFirst;
};

/** A definition with items left to migrate, and what blocks it. */
struct PendingMigration
{
    const Definition* definition = nullptr;
    int count = 0;
    std::vector<const Precondition*> unmet;

    bool isBlocked() const noexcept { return ! unmet.empty(); }
};

/** A finished run of this processor. */
struct CompletedRun
{
    std::string id;
    Result result;
};
} // namespace Migration
