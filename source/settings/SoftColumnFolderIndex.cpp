/*
 * Works out which legacy presets already have a newer migrated copy, matching files across three
 * folders by preset_uuid and version. readFolderIndex lists each folder and hands the files to the
 * process-wide IdentityMemory, which parses the new or changed ones and answers from memory for
 * the rest. When the last folder is done, the memory is trimmed to the files just listed.
 * folderStamp walks the same folders but parses no preset. A mutex guards the memory's map, while
 * a returned FolderIndex is a separate snapshot that does not follow later changes on disk.
 */
#include "settings/SoftColumnFolderIndex.h"

#include "core/UntrustedText.h"
#include "platform/FileIdentity.h"

#include <atomic>
#include <mutex>

namespace Migration::SoftColumnPresets
{
namespace
{
    struct ListedFile
    {
        juce::File file;
        // The listing's own dates are whole seconds: a preset saved again within one at the
        // same size would keep the identity read before, so the file's inode and nanosecond
        // date are compared too.
        FileIdentity identity;
    };

    std::vector<ListedFile> listXmlFiles (const juce::File& folder)
    {
        std::vector<ListedFile> files;
        // An empty File, which getLegacyFolder gives when there is no preset root, yields an empty
        // list just as a missing folder does.
        if (folder == juce::File() || ! folder.isDirectory())
            return files;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
            files.push_back ({ entry.getFile(), readFileIdentity (entry.getFile()) });
        return files;
    }

    PresetIdentity parseIdentity (const juce::File& file)
    {
        juce::String text;
        // The default identity has readable set to false, so a rejected file still takes its place
        // in the caller's list.
        if (UntrustedText::readFile (file, text).failed() || UntrustedText::checkXml (text).failed())
            return {};

        // The check accepts only what the parser reads without error, so the root's attributes
        // are all that needs parsing.
        auto root = juce::XmlDocument (text).getDocumentElement (true);
        if (root == nullptr)
            return {};
        return { root->getStringAttribute ("preset_uuid"), readVersion (*root), true };
    }

    /** Every file read so far, by path, with the size and date it had then. */
    class IdentityMemory
    {
    public:
        static IdentityMemory& instance()
        {
            static IdentityMemory memory;
            return memory;
        }

        /** The identities of the listed files, parsing only those not seen with this size and
            date; files no longer listed in these folders are forgotten. */
        std::vector<PresetIdentity> identify (const std::vector<ListedFile>& files)
        {
            // Held during parsing too, so two threads indexing at once do not both parse the same
            // unchanged file.
            const std::lock_guard<std::mutex> lock (mutex);
            std::vector<PresetIdentity> identities;
            identities.reserve (files.size());

            for (const auto& listed : files)
            {
                // A path not seen before gets a new entry here with valid false, which forces the
                // parse below.
                auto& known = entries[listed.file.getFullPathName()];
                if (! known.valid || ! listed.identity.isUnchangedFrom (known.listed))
                {
                    // An unreadable file is also stored as valid, so it is not parsed again until
                    // it changes. The stored file identity was taken before the parse: a file
                    // rewritten in between differs at the next listing and is read again.
                    known = { true, listed.identity, parseIdentity (listed.file) };
                    filesRead.fetch_add (1, std::memory_order_relaxed);
                }
                identities.push_back (known.identity);
            }
            return identities;
        }

        /** Drops the entries of the folders that are not among the ones listed. */
        void keepOnly (const std::vector<ListedFile>& files)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            std::map<juce::String, Entry> kept;
            for (const auto& listed : files)
                if (auto found = entries.find (listed.file.getFullPathName()); found != entries.end())
                    kept.insert (*found);
            entries = std::move (kept);
        }

        // Leaves filesRead alone, as that counts parses over the whole process.
        void forget()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            entries.clear();
        }

        juce::int64 getFilesRead() const noexcept { return filesRead.load (std::memory_order_relaxed); }

    private:
        struct Entry
        {
            bool valid = false;
            FileIdentity listed;
            PresetIdentity identity;
        };

        std::mutex mutex;
        std::map<juce::String, Entry> entries;
        std::atomic<juce::int64> filesRead { 0 };
    };

    // The order matters: readFolderIndex takes position 0 as the legacy folder, and the earlier of
    // the other two wins when versions tie.
    std::vector<juce::File> indexedFolders()
    {
        return { getLegacyFolder(), getCategoryFolder (legacyAlgorithmCategory), getCategoryFolder (mvp2AlgorithmCategory) };
    }
} // namespace

std::optional<NewerCopy> FolderIndex::newerCopyOf (const PresetIdentity& legacyIdentity) const
{
    if (! legacyIdentity.readable || legacyIdentity.uuid.isEmpty())
        return std::nullopt;

    const auto found = newest.find (legacyIdentity.uuid);
    // Only a strictly higher version counts: for a legacy file at version 3, a copy at 4 is
    // returned and a copy at 3 is not.
    if (found == newest.end() || found->second.version <= legacyIdentity.version)
        return std::nullopt;
    return found->second;
}

FolderIndex readFolderIndex()
{
    auto& memory = IdentityMemory::instance();
    const auto folders = indexedFolders();

    std::vector<ListedFile> everyFile;
    FolderIndex index;

    for (size_t f = 0; f < folders.size(); ++f)
    {
        const auto files = listXmlFiles (folders[f]);
        // One identity comes back per file, in the same order, so the loop below can pair them by
        // position.
        const auto identities = memory.identify (files);
        everyFile.insert (everyFile.end(), files.begin(), files.end());

        for (size_t i = 0; i < files.size(); ++i)
        {
            const auto& identity = identities[i];
            if (f == 0)
            {
                // Unreadable legacy files are kept too, so they count as unmigrated and a
                // migration run reports them as failed.
                index.legacy.push_back ({ files[i].file, identity });
                continue;
            }

            if (! identity.readable || identity.uuid.isEmpty())
                continue;

            // The first copy of a uuid is inserted and later ones replace it only with a higher
            // version: 2, then 2, then 5 keeps the first file until the 5 arrives.
            auto [entry, inserted] = index.newest.try_emplace (identity.uuid, NewerCopy { files[i].file, identity.version });
            if (! inserted && identity.version > entry->second.version)
                entry->second = { files[i].file, identity.version };
        }
    }

    // Trimming must wait until all three folders are listed; done per folder, it would drop the
    // other folders' entries and cause them to be parsed again.
    memory.keepOnly (everyFile);
    return index;
}

std::string folderStamp()
{
    std::string stamp;
    for (const auto& folder : indexedFolders())
    {
        // The path line changes the stamp when the preset root moves, even if the folders are
        // empty.
        stamp += folder.getFullPathName().toStdString() + "\n";
        for (const auto& listed : listXmlFiles (folder))
            stamp += listed.file.getFileName().toStdString() + "|" + std::to_string (listed.identity.inode) + "|" + std::to_string (listed.identity.sizeInBytes)
                     + "|" + std::to_string (listed.identity.modifiedNanoseconds) + "\n";
    }
    return stamp;
}

void forgetFolderIndex()
{
    IdentityMemory::instance().forget();
}

juce::int64 presetFilesRead()
{
    return IdentityMemory::instance().getFilesRead();
}
} // namespace Migration::SoftColumnPresets
