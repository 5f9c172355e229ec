#pragma once

/** The six loudness figures of one stereo signal, as the analysis worker publishes them. */
struct LoudnessFigures
{
    float momentaryLufs = -100.0f;
    float shortTermLufs = -100.0f;
    float integratedLufs = -100.0f;
    float loudnessRangeLu = 0.0f;
    float truePeakLeftDb = -100.0f;
    float truePeakRightDb = -100.0f;
};
