#pragma once

#include "engine/EngineSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** Why every typed pass uses window peak detection instead of its own detector, and the
    settling transition that forces it for 1.5 s of audio after a large settings change.

    startSettling and the reason update may run on any thread; advance on the audio thread.
    Every member is a whole 32-bit atomic word; nothing locks.
*/
class PeakDetectionForcing
{
public:
    enum Reason : int32_t
    {
        none = 0,
        enhancedHighRate = 1,
        standardAbove48k = 2,
        rateAbove196k = 3,
        settling = 4
    };

    /** 1, 2 and 3 map to themselves, everything else to 0 ("YSRA PASS1"). */
    static int limiterTypeIndex (int type) noexcept { return (type >= 1 && type <= 3) ? type : 0; }

    /** The reason that sample rate and limiter types give (0 to 3). Pure. */
    static int reasonFor (const EngineSettings& settings, double sampleRate) noexcept;

    static juce::String reasonText (int reason);
    /** Empty for reason 0, else "WINDOW peak detection forced: " and the reason text. */
    juce::String statusText() const;

    /** Stores the rule's result, except while a settling holds reason 4 and respectSettling is set. */
    void update (const EngineSettings& settings, double sampleRate, bool respectSettling) noexcept;

    /** Reason 4 and a settling requested; the count starts at the next block. */
    void startSettling() noexcept;

    /** Called at the start of every block. Returns true when the window peak holds must be
        reset (a settling began or ended). */
    bool advance (int blockSamples, const EngineSettings& settings, double sampleRate) noexcept;

    /** How many frames a block may hold before the settling ends at the start of the next
        one: a block cut there ends it on the same frame whatever the host's block sizes.
        0 when no settling runs or it ends with the next block whatever its size. */
    int framesBeforeSettlingEnds (double sampleRate) const noexcept;

    int reason() const noexcept { return forceReason.load(); }
    bool isForced() const noexcept { return forceReason.load() != 0; }
    int settlingStateValue() const noexcept { return settlingState.load(); }
    int settlingLengthSamples() const noexcept { return settlingLength.load(); }

    /** How long a settling lasts (1.5 s; a shadow's copy 0.75 s). Before processing starts. */
    void setSettlingSeconds (double seconds) noexcept { settlingSeconds = seconds; }

    /** Back to no reason and no settling. */
    void clear() noexcept;

private:
    std::atomic<int32_t> forceReason { 0 };
    std::atomic<int32_t> settlingState { 0 }; // 0 idle, 1 requested, 2 counting
    std::atomic<int32_t> settlingCounter { 0 };
    std::atomic<int32_t> settlingLength { 0 };
    double settlingSeconds = 1.5;
};
