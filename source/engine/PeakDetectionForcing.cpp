/*
 * Decides when window peak detection is forced, either by a fixed rule on sample rate and limiter
 * types or by a timed settling. startSettling only files a request; advance, called per block,
 * turns it into a frame count and, once that is full, puts the rule's reason back.
 */
#include "engine/PeakDetectionForcing.h"

#include <algorithm>
#include <cmath>

int PeakDetectionForcing::reasonFor (const EngineSettings& s, double rate) noexcept
{
    const auto t1 = s.typeLimiter1Slot1.load();
    const auto t2 = s.typeLimiter2Slot1.load();
    const auto on2 = s.enabledSimpleLimiter2Slot1.load();
    // The second limiter's type counts only while that limiter is enabled.
    const auto enhanced = t1 == 3 || (on2 && t2 == 3);
    const auto standard = t1 == 2 || (on2 && t2 == 2);

    // The order ranks the reasons: 192000 with both types gives enhancedHighRate, 96000 with
    // standard alone gives standardAbove48k, and 88200 with enhanced alone gives none.
    if (rate > 196000.0)
        return rateAbove196k;
    if (rate >= 96000.0 && enhanced)
        return enhancedHighRate;
    if (rate > 48000.0)
        return standard ? standardAbove48k : none;
    return none;
}

juce::String PeakDetectionForcing::reasonText (int reason)
{
    switch (reason)
    {
        case enhancedHighRate:
            return "Enhanced sidechain at 96 kHz+";
        case standardAbove48k:
            return "Standard sidechain above 48 kHz";
        case rateAbove196k:
            return "sample rate above 196 kHz";
        case settling:
            return "limiter settling transition";
        default:
            return {};
    }
}

juce::String PeakDetectionForcing::statusText() const
{
    // Read once, so the test and the text agree even if another thread changes the reason.
    const auto r = reason();
    return r == 0 ? juce::String() : "WINDOW peak detection forced: " + reasonText (r);
}

void PeakDetectionForcing::update (const EngineSettings& s, double rate, bool respectSettling) noexcept
{
    if (respectSettling && forceReason.load() == settling && settlingState.load() != 0)
        return;
    forceReason.store (reasonFor (s, rate));
}

void PeakDetectionForcing::startSettling() noexcept
{
    // The reason goes first: after the state, it could land once advance had already finished the
    // settling, and stay up with no count left to end it.
    forceReason.store (settling);
    settlingState.store (1);
}

int PeakDetectionForcing::framesBeforeSettlingEnds (double rate) const noexcept
{
    // A block ends the settling when its frames bring the count to the length: run one frame
    // at a time, the last forced frame is the one before the count's last.
    switch (settlingState.load())
    {
        case 1:
            return std::max (1, (int) std::lround (rate * 1.5)) - 1;
        case 2:
            // With length 72000 and counter 71000 this gives 999: the count then stands at 71999,
            // and one more frame ends it.
            return std::max (0, settlingLength.load() - 1 - settlingCounter.load());
        default:
            return 0;
    }
}

bool PeakDetectionForcing::advance (int blockSamples, const EngineSettings& s, double rate) noexcept
{
    const auto state = settlingState.load();
    if (state == 0)
        return false;

    auto resetHolds = false;
    if (state == 1)
    {
        // Set again, since an update may have replaced the reason after the request.
        forceReason.store (settling);
        settlingCounter.store (0);
        settlingLength.store (std::max (1, (int) std::lround (rate * settlingSeconds)));
        settlingState.store (2);
        resetHolds = true;
    }

    // The starting block counts too: at 48000 Hz and 1.5 s, blocks of 480 end the settling on the
    // 150th call.
    settlingCounter.store (settlingCounter.load() + std::max (0, blockSamples));
    if (settlingCounter.load() < settlingLength.load())
        return resetHolds;

    // A request that arrived during this block starts the count again instead of ending it.
    auto counting = 2;
    if (! settlingState.compare_exchange_strong (counting, 0))
        return resetHolds;

    update (s, rate, false);
    return true;
}

void PeakDetectionForcing::clear() noexcept
{
    forceReason.store (0);
    settlingState.store (0);
    settlingCounter.store (0);
    settlingLength.store (0);
}
