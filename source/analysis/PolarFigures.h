#pragma once

#include <atomic>
#include <cstdint>

/** What the polar processing thread publishes about the input pairs it drained.

    RMS levels and correlation are taken over the last 300 ms of pairs. Atomics, read from any
    thread; a reader may see two consecutive publications mixed.
*/
struct PolarFigures
{
    std::atomic<float> rmsLeftDb { -100.0f }; ///< dBFS, floor -100
    std::atomic<float> rmsRightDb { -100.0f }; ///< dBFS, floor -100
    std::atomic<float> correlation { 0.0f }; ///< -1 (opposite) … +1 (identical); 0 for silence
    std::atomic<uint64_t> lastCounter { 0 }; ///< push counter of the newest pair drained
    std::atomic<int64_t> pairsRead { 0 }; ///< pairs drained since the thread was created
    std::atomic<bool> fresh { false }; ///< set by every publication
};
