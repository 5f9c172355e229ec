#pragma once

#include "core/MessageThreadPoll.h"
#include "engine/EngineSettings.h"

#include <array>
#include <atomic>
#include <functional>

/** Owns the live engine settings and turns parameter changes into field stores.

    A change reaches the one handler (core, leveling, toggle or curve point) that knows its id,
    found through a lookup prepared at construction; that handler stores the converted value
    with one atomic exchange.
    A change of a curve point schedules a refit of that limiter type's curve on the message
    thread: it raises a mark that a message-thread poll takes, so nothing is posted. Everything
    but construction, destruction and the callback setters may be called from any thread, the
    audio thread included: no lock and no allocation.
*/
class ParameterUpdateManager
{
public:
    /** Limiter types in curve and callback order. */
    enum CurveType
    {
        ysraPass1 = 0,
        simple = 1,
        standard = 2,
        enhanced = 3
    };

    ParameterUpdateManager();
    ~ParameterUpdateManager();

    /** The live record; readers take a copy with EngineSettings::copyTo. */
    EngineSettings liveSettings;

    /** Hands (id, plain value) to the handler that knows the id; false when none does (then
        nothing changes). */
    bool handleParameterChange (const juce::String& id, float value) noexcept;

    bool handleCoreParameter (const juce::String& id, float value) noexcept;
    bool handleLevelingParameter (const juce::String& id, float value) noexcept;
    bool handleToggleParameter (const juce::String& id, float value) noexcept;

    /** Also knows "useMathFunctions" and "driveReductionScale", which schedule no refit. */
    bool handleCurvePointParameter (const juce::String& id, float value) noexcept;

    /** Each installs the refit of one type's curve; run on the message thread. Set them on the
        message thread before parameter changes can arrive. */
    void setYsraPass1RefitCallback (std::function<void()> callback);
    void setSimpleRefitCallback (std::function<void()> callback);
    void setStandardRefitCallback (std::function<void()> callback);
    void setEnhancedRefitCallback (std::function<void()> callback);

    /** The curve type whose points the id names, or -1. */
    static int curveTypeOfId (const juce::String& id) noexcept;

private:
    bool dispatchTo (EngineSettings::Handler handler, const juce::String& id, float value) noexcept;
    void store (const EngineSettings::FieldInfo& field, const juce::String& id, float value) noexcept;
    void scheduleRefit (int type) noexcept;
    /** Message thread: runs the refits whose marks are up. */
    void runPendingRefits();

    std::array<std::function<void()>, 4> refitCallbacks;

    // One pending mark per type: a refit waiting on the message thread reads the newest
    // points when it runs, so marks raised again before it runs need no second pass.
    std::array<std::atomic<bool>, 4> refitPending { { { false }, { false }, { false }, { false } } };

    // Last, so it stops before the callbacks and marks it reads go.
    MessageThreadPoll refitPoll { [this]
        { runPendingRefits(); },
        10 };

    JUCE_DECLARE_NON_COPYABLE (ParameterUpdateManager)
};
