#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace AudioRun
{
/** Stereo signal as two channel vectors. */
struct Signal
{
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};

/** FNV-1a over the samples' bits, left channel then right: any change of any sample changes it. */
inline uint64_t outputHash (const std::vector<float>& left, const std::vector<float>& right) noexcept
{
    uint64_t h = 1469598103934665603ull;
    for (const auto* channel : { &left, &right })
        for (const auto v : *channel)
        {
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof (bits));
            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

inline uint64_t outputHash (const Signal& s) noexcept { return outputHash (s.left, s.right); }
} // namespace AudioRun
