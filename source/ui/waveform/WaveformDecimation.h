#pragma once

#include <vector>

/** Reduces a trace to at most one point per pixel column: each of `target` buckets keeps its
    highest (decimateForDisplay) or lowest (decimateMinForDisplay) value, so no peak and no
    gain-reduction dip is lost. An input no longer than the target comes back unchanged. */
namespace WaveformDecimation
{
void decimateForDisplay (const std::vector<float>& input, int target, std::vector<float>& output);
void decimateMinForDisplay (const std::vector<float>& input, int target, std::vector<float>& output);

std::vector<float> decimateForDisplay (const std::vector<float>& input, int target);
std::vector<float> decimateMinForDisplay (const std::vector<float>& input, int target);
} // namespace WaveformDecimation
