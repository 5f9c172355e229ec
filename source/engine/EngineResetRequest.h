#pragma once

#include <atomic>
#include <cstdint>

/** A pending engine reset, raised on any thread and taken once by the next audio block.

    Requests raised before the block merge into one: the later level wins, and the safety
    state is cleared if any raiser asked for it. Lock-free.
*/
class EngineResetRequest
{
public:
    struct Taken
    {
        bool pending = false;
        int32_t level = 0;
        bool keepSafetyState = true;
    };

    /** Any thread. keepSafetyState false also clears the safety limiter's state. */
    void raise (int32_t level, bool keepSafetyState = true) noexcept
    {
        if (! keepSafetyState)
            requestedKeepSafetyState.exchange (false);
        requestedResetLevel.exchange (level);
        resetRequested.exchange (true);
    }

    /** Any thread: as raise, but a deeper level already pending stays (the safety state kept). */
    void raiseAtLeast (int32_t level) noexcept
    {
        if (resetRequested.load())
        {
            auto current = requestedResetLevel.load();
            while (current < level && ! requestedResetLevel.compare_exchange_weak (current, level))
            {
            }
        }
        else
            requestedResetLevel.exchange (level);
        resetRequested.exchange (true);
    }

    /** Audio thread: the pending request, if any, and clears it (the keep flag returns to true). */
    Taken take() noexcept
    {
        // A load first: most blocks find nothing raised and need no locked exchange.
        if (! resetRequested.load (std::memory_order_relaxed) || ! resetRequested.exchange (false))
            return {};

        Taken t;
        t.pending = true;
        t.level = requestedResetLevel.load();
        t.keepSafetyState = requestedKeepSafetyState.exchange (true);
        return t;
    }

    bool isPending() const noexcept { return resetRequested.load(); }

    /** The request as it stands, without taking it. */
    Taken peek() const noexcept
    {
        Taken t;
        t.pending = resetRequested.load();
        t.level = requestedResetLevel.load();
        t.keepSafetyState = requestedKeepSafetyState.load();
        return t;
    }

private:
    std::atomic<bool> resetRequested { false };
    std::atomic<int32_t> requestedResetLevel { 3 };
    std::atomic<bool> requestedKeepSafetyState { true };
};
