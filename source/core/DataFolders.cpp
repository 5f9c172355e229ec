/*
 * Derives the product's paths from the common data root, and opens, locks and clears the
 * graph-layout settings file. A missing root travels down the path functions as an empty
 * juce::File, so each level tests for it before adding a child name. openGraphLayoutSettings()
 * takes no lock itself: a caller that changes the file takes lockGraphLayoutSettings() first and
 * keeps it until the save is done, as clearStoredGraphLayouts() does.
 */
#include "core/DataFolders.h"

#include "core/DamagedFile.h"
#include "core/InterProcessFileLock.h"
#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "platform/CommonDataRoot.h"

namespace
{
bool createIfMissing (const juce::File& folder)
{
    return SafeFileWrite::ensureDirectory (folder);
}

juce::File stateFolder()
{
    const auto product = getProductDataFolder();
    return product == juce::File() ? juce::File() : product.getChildFile ("state");
}
} // namespace

juce::File getCompanyDataFolder()
{
    const auto root = getCommonDataRoot();
    return root == juce::File() ? juce::File() : root.getChildFile ("Korvane");
}

juce::File getProductDataFolder()
{
    const auto company = getCompanyDataFolder();
    return company == juce::File() ? juce::File() : company.getChildFile ("product").getChildFile ("KORVANE_LIMITER");
}

void ensureProductDataFolders()
{
    const auto company = getCompanyDataFolder();
    if (company == juce::File())
        return;

    // The results are dropped, so a failed create shows only when the folder is used.
    createIfMissing (company);
    createIfMissing (company.getChildFile ("product"));
    createIfMissing (company.getChildFile ("product").getChildFile ("KORVANE_LIMITER"));
}

void ensureStateFolder()
{
    ensureProductDataFolders();
    createIfMissing (stateFolder());
}

juce::File getSharedPresetRoot()
{
    const auto company = getCompanyDataFolder();
    return company == juce::File() ? juce::File() : company.getChildFile ("shared").getChildFile ("preset/Limiter");
}

juce::File getGraphLayoutSettingsFile()
{
    // ensureDirectory() refuses an empty path, so this one test covers both a missing data root
    // and a folder that cannot be created.
    const auto folder = stateFolder();
    if (! createIfMissing (folder))
        return {};
    return folder.getChildFile ("graph_layout.settings");
}

juce::PropertiesFile::Options makeSettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    // The settings file is passed to PropertiesFile explicitly, so the name, suffix and folder
    // given here do not decide where it is stored.
    options.applicationName = "YSRALimiterBeta";
    options.filenameSuffix = ".settings";
    options.folderName = stateFolder().getFullPathName();
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // PropertiesFile takes no lock between processes by itself; lockGraphLayoutSettings() does
    // that job.
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> openGraphLayoutSettings()
{
    const auto file = getGraphLayoutSettingsFile();
    if (file == juce::File())
        return {};

    // The settings class parses the file without a depth limit, and one it cannot parse reads
    // as empty and is then saved over: such a file is set aside (and named in the log) first,
    // and the layouts start afresh. When it cannot be moved it stays, and nothing is stored.
    if (file.existsAsFile())
    {
        juce::String text;
        auto check = UntrustedText::readFile (file, text);
        // Only text that was read gets parsed, so check keeps the first failure for the log line
        // below.
        if (check.wasOk())
            check = UntrustedText::checkXml (text);

        if (check.failed())
        {
            juce::File copy;
            if (const auto aside = setDamagedFileAside (file, copy); aside.failed())
            {
                juce::Logger::writeToLog ("Korvane Limiter: " + check.getErrorMessage() + "; " + aside.getErrorMessage());
                return {};
            }
        }
    }

    return std::make_unique<juce::PropertiesFile> (file, makeSettingsFileOptions());
}

std::unique_ptr<InterProcessFileLock> lockGraphLayoutSettings()
{
    const auto file = getGraphLayoutSettingsFile();
    if (file == juce::File())
        return {};
    // The constructor blocks the calling thread while it retries, for about 5 s at most. A lock
    // file 30 s old or more counts as abandoned and is removed.
    auto lock = std::make_unique<InterProcessFileLock> (file, graphLayoutSettingsLockWaitMilliseconds, graphLayoutSettingsStaleLockSeconds);
    if (! lock->isHeld())
    {
        juce::Logger::writeToLog ("Korvane Limiter: " + file.getFullPathName() + " is locked by another instance; not changed");
        return {};
    }
    return lock;
}

void clearStoredGraphLayouts (juce::ValueTree& state)
{
    // The tree comes first, so it loses its layouts even when the file cannot be locked. The null
    // undo manager means the removal cannot be undone.
    for (const auto* key : { "graph_layout_full", "graph_layout_split" })
        if (state.isValid() && state.hasProperty (key))
            state.removeProperty (key, nullptr);

    const auto lock = lockGraphLayoutSettings();
    if (lock == nullptr)
        return;
    if (auto settings = openGraphLayoutSettings(); settings != nullptr)
    {
        for (const auto* key : { "graph_layout_full", "graph_layout_split" })
            if (settings->containsKey (key))
                settings->removeValue (key);
        // Writes at once instead of after the 3 s delay, while the lock is still held.
        settings->saveIfNeeded();
    }
}
