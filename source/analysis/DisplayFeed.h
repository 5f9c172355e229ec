#pragma once

#include "analysis/DisplayRings.h"

class VisualizationHub;

/** What the engine pass writes into the display rings once per block (audio thread, no
    allocation, no lock). Every published sample takes the next display sample counter value;
    the meter, waveform and DSP-state records of one sample carry the same index.
*/
namespace DisplayFeed
{
/** A processed block. `input` is the copy of the block taken before processing, `output` the
    processed block, `gainLeft`/`gainRight` the engine's linear gain per sample (null reads as 1).
    With one channel, channel 0 stands for both sides; with no channel nothing is written.
    Meter, waveform and DSP-state records (with `blockSnapshot` and `stateCode`) go first, and
    the input pair to the hub's polar ring when `hub` is given; then the output pairs go into the
    four stereo-pair rings in the order vectorscope, spectrum, polar sample, polar level. */
void writeProcessedBlock (DisplayRings& rings,
    const float* const* input,
    const float* const* output,
    int numChannels,
    const float* gainLeft,
    const float* gainRight,
    int numSamples,
    const DspStateRecord& blockSnapshot,
    float stateCode,
    VisualizationHub* hub) noexcept;

/** A bypassed block: records {L, R, L, R, 1, 1} with L channel 0 and R channel 1 (0 for a
    missing channel, also with no channel at all), a DSP-state record of zeros with state code 3,
    the pair to the hub's polar ring when given, and nothing into the stereo-pair rings. */
void writeBypassedBlock (DisplayRings& rings,
    const float* const* channels,
    int numChannels,
    int numSamples,
    VisualizationHub* hub) noexcept;
} // namespace DisplayFeed
