#pragma once

#include "engine/EngineSettings.h"

#include <vector>

/** Renders the off-line test signal through a limiter chain of its own, prepared for the run
    from one settings snapshot, so the live engine neither shares its state with the run nor
    keeps anything of it. Allocates; any thread but the audio thread. */
namespace TestToneRender
{
struct Channels
{
    std::vector<float> left, right;
};

/** The signal on both channels, processed in blocks of `blockSize` frames as the engine pass
    treats a block with these settings (bypass passes it through, the limiter bypass applies
    only the output gain). Empty channels when the rate or block size is not positive. */
Channels render (const std::vector<float>& signal, double sampleRate, int blockSize, const EngineSettings& settings,
    float adaptiveDriveOffsetDb);
} // namespace TestToneRender
