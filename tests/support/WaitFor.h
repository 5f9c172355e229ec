#pragma once

#include <chrono>
#include <thread>

namespace TestWait
{
/** Waits until `done` holds, looking every few milliseconds, for at most `bound`: far more than
    a busy machine needs, so only a fault reaches it. Says whether `done` holds. Work on other
    threads is waited for this way, never for a count of passes or a fixed time, which a loaded
    machine outlasts. */
template <typename Done>
bool until (Done&& done, std::chrono::milliseconds bound = std::chrono::seconds (30))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (! done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}
} // namespace TestWait
