#pragma once

#include <atomic>

/** Atomic steps for the audio thread that cost a locked instruction only when something
    changes: each block runs them, and on a small block a locked exchange or store per flag
    and figure adds up to a large part of the call. */
namespace CheapAtomics
{
/** Takes a request flag that other threads raise: clears it and says whether it was raised.
    Looks first, so when nothing was raised it costs a plain load. For the one thread that
    takes the flag. */
inline bool takeFlag (std::atomic<bool>& flag) noexcept
{
    return flag.load (std::memory_order_relaxed) && flag.exchange (false, std::memory_order_acq_rel);
}

/** Stores the value only when it differs from the one held, so a figure published again
    unchanged costs a plain load. */
template <typename T>
inline void storeIfChanged (std::atomic<T>& target, T value) noexcept
{
    if (target.load (std::memory_order_relaxed) != value)
        target.store (value, std::memory_order_release);
}
} // namespace CheapAtomics
