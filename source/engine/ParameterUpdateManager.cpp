#include "engine/ParameterUpdateManager.h"

ParameterUpdateManager::ParameterUpdateManager() = default;

ParameterUpdateManager::~ParameterUpdateManager()
{
    // A refit still waiting must not run against an owner that is going away.
    cancelPendingUpdate();
}

bool ParameterUpdateManager::handleParameterChange (const juce::String& id, float value) noexcept
{
    return handleCoreParameter (id, value)
           || handleLevelingParameter (id, value)
           || handleToggleParameter (id, value)
           || handleCurvePointParameter (id, value);
}

bool ParameterUpdateManager::dispatchTo (EngineSettings::Handler handler, const juce::String& id, float value) noexcept
{
    for (const auto& field : EngineSettings::getFieldInfos())
    {
        if (field.handler == handler && id == field.id)
        {
            liveSettings.storeParameterValue (field, value);
            return true;
        }
    }
    return false;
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
    if (! dispatchTo (EngineSettings::Handler::Curve, id, value))
        return false;

    const auto type = curveTypeOfId (id);
    if (type >= 0)
        scheduleRefit (type);
    return true;
}

int ParameterUpdateManager::curveTypeOfId (const juce::String& id) noexcept
{
    static constexpr const char* prefixes[] = { "ysraPass1Point", "simplePoint", "standardPoint", "enhancedPoint" };

    for (int t = 0; t < 4; ++t)
        if (id.startsWith (prefixes[t]))
            return t;
    return -1;
}

void ParameterUpdateManager::scheduleRefit (int type) noexcept
{
    if (! refitCallbacks[(size_t) type])
        return;

    refitPending[(size_t) type].store (true);
    // The updater's message is made once, so posting it allocates nothing here.
    triggerAsyncUpdate();
}

void ParameterUpdateManager::handleAsyncUpdate()
{
    for (size_t t = 0; t < refitCallbacks.size(); ++t)
        if (refitPending[t].exchange (false) && refitCallbacks[t])
            refitCallbacks[t]();
}

void ParameterUpdateManager::setYsraPass1RefitCallback (std::function<void()> callback)
{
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
