#pragma once

#include <vector>

namespace AudioRun
{
/** Stereo signal as two channel vectors. */
struct Signal
{
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};
} // namespace AudioRun
