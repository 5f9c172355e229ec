/*
 * Routes a parameter change by its id to one stored setting, and leaves the curve work that
 * follows to a later poll. The handle methods look the id up in a shared table and end in store,
 * which writes to liveSettings; those for a single handler go through dispatchTo, which also
 * checks that the field is theirs. For a curve point, store raises a mark that runPendingRefits
 * later takes to call the installed callback.
 */
#include "engine/ParameterUpdateManager.h"

#include <algorithm>
#include <vector>

namespace
{
/** The fields ordered by the hash of their id, so a change finds its field by binary search
    instead of comparing against every id. Built once, before any change can arrive. */
struct FieldLookup
{
    struct Entry
    {
        size_t hash;
        const EngineSettings::FieldInfo* field;
    };
    std::vector<Entry> entries;

    FieldLookup()
    {
        // Entries keep pointers into this list, so it must outlive the table and never move.
        for (const auto& f : EngineSettings::getFieldInfos())
            entries.push_back ({ juce::String (f.id).hash(), &f });
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
            { return a.hash < b.hash; });
    }

    const EngineSettings::FieldInfo* find (const juce::String& id) const noexcept
    {
        const auto h = id.hash();
        auto it = std::lower_bound (entries.begin(), entries.end(), h, [] (const Entry& e, size_t v)
            { return e.hash < v; });
        // Different ids may share a hash, so the text decides. With hashes 5, 9, 9, 12 and h = 9,
        // the search lands on the first 9, tries both and stops at 12.
        for (; it != entries.end() && it->hash == h; ++it)
            if (id == it->field->id)
                return it->field;
        return nullptr;
    }

    static const FieldLookup& get()
    {
        static const FieldLookup lookup;
        return lookup;
    }
};
} // namespace

ParameterUpdateManager::ParameterUpdateManager()
{
    FieldLookup::get(); // built here, never first on the audio thread
}

// A refit still waiting never runs: the poll stops with the manager.
ParameterUpdateManager::~ParameterUpdateManager() = default;

bool ParameterUpdateManager::handleParameterChange (const juce::String& id, float value) noexcept
{
    // Ids are unique, so one lookup finds the handler that asking them in order would reach.
    if (const auto* field = FieldLookup::get().find (id))
    {
        store (*field, id, value);
        return true;
    }
    return false;
}

bool ParameterUpdateManager::dispatchTo (EngineSettings::Handler handler, const juce::String& id, float value) noexcept
{
    const auto* field = FieldLookup::get().find (id);
    if (field == nullptr || field->handler != handler)
        return false;

    store (*field, id, value);
    return true;
}

void ParameterUpdateManager::store (const EngineSettings::FieldInfo& field, const juce::String& id, float value) noexcept
{
    // The value goes in before the mark: the other way round, the poll could take the mark, refit
    // from the old points and leave the new one unused.
    liveSettings.storeParameterValue (field, value);

    if (field.handler == EngineSettings::Handler::Curve)
    {
        const auto type = curveTypeOfId (id);
        if (type >= 0)
            scheduleRefit (type);
    }
}

bool ParameterUpdateManager::handleCoreParameter (const juce::String& id, float value) noexcept
{
    return dispatchTo (EngineSettings::Handler::Core, id, value);
}

bool ParameterUpdateManager::handleLevelingParameter (const juce::String& id, float value) noexcept
{
    return dispatchTo (EngineSettings::Handler::Leveling, id, value);
}

bool ParameterUpdateManager::handleToggleParameter (const juce::String& id, float value) noexcept
{
    return dispatchTo (EngineSettings::Handler::Toggle, id, value);
}

bool ParameterUpdateManager::handleCurvePointParameter (const juce::String& id, float value) noexcept
{
    return dispatchTo (EngineSettings::Handler::Curve, id, value);
}

int ParameterUpdateManager::curveTypeOfId (const juce::String& id) noexcept
{
    // The order must match CurveType, since the index found here picks the callback and the mark.
    static constexpr const char* prefixes[] = { "ysraPass1Point", "simplePoint", "standardPoint", "enhancedPoint" };

    for (int t = 0; t < 4; ++t)
        if (id.startsWith (prefixes[t]))
            return t;
    return -1;
}

void ParameterUpdateManager::scheduleRefit (int type) noexcept
{
    // Without a callback no mark goes up, so installing one later does not catch up on earlier
    // changes.
    if (! refitCallbacks[(size_t) type])
        return;

    refitPending[(size_t) type].store (true);
}

void ParameterUpdateManager::runPendingRefits()
{
    // Each mark is cleared before its refit runs, so a change arriving during the refit raises it
    // again for the next poll.
    for (size_t t = 0; t < refitCallbacks.size(); ++t)
        if (refitPending[t].exchange (false) && refitCallbacks[t])
            refitCallbacks[t]();
}

void ParameterUpdateManager::setYsraPass1RefitCallback (std::function<void()> callback)
{
    // An empty function switches this type's refits off.
    refitCallbacks[ysraPass1] = std::move (callback);
}

void ParameterUpdateManager::setSimpleRefitCallback (std::function<void()> callback)
{
    refitCallbacks[simple] = std::move (callback);
}

void ParameterUpdateManager::setStandardRefitCallback (std::function<void()> callback)
{
    refitCallbacks[standard] = std::move (callback);
}

void ParameterUpdateManager::setEnhancedRefitCallback (std::function<void()> callback)
{
    refitCallbacks[enhanced] = std::move (callback);
}
