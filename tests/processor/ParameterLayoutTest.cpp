#include "processor/YSRALimiterAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
enum class Kind
{
    Float,
    Bool,
    Choice,
    Int
};

struct ExpectedParameter
{
    int position;
    const char* id;
    const char* name;
    Kind kind;
    float min, max, step, defaultValue;
    const char* flags;
    const char* choices; // '|'-separated
};

// The published layout, one row per parameter in host order.
const ExpectedParameter expectedLayout[] = {
    { 1, "input", "Input", Kind::Float, -20.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 2, "output", "Output", Kind::Float, -20.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 3, "demoOutputGain", "Demo Output Gain", Kind::Float, -20.0f, 0.0f, 0.01f, 0.0f, "N", "" },
    { 4, "demoPlayerEnabled", "Demo Player Enabled", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 5, "drive", "Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 6, "threshold", "Threshold", Kind::Float, -30.0f, 0.0f, 0.01f, 0.0f, "A", "" },
    { 7, "ch_link", "Ch Link", Kind::Float, 0.0f, 1.0f, 0.01f, 0.0f, "A", "" },
    { 8, "bypass", "", Kind::Choice, 0.0f, 1.0f, 1.0f, 0.0f, "A", "in|out" },
    { 9, "limiter_bypass", "Limiter Bypass", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "AM", "" },
    { 10, "tone", "Tone", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 11, "useMathFunctions", "Use Math Functions", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 12, "driveReductionScale", "Drive Reduction Scale", Kind::Float, -5.0f, 2.0f, 0.01f, 0.0f, "A", "" },
    { 13, "typeLimiter1Slot1", "Limiter 1 Type", Kind::Choice, 0.0f, 3.0f, 1.0f, 0.0f, "AM", "YSRA PASS1|SIMPLE|STANDARD|ENHANCED" },
    { 14, "typeLimiter2Slot1", "Limiter 2 Type", Kind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, "AM", "YSRA PASS1|SIMPLE|STANDARD|ENHANCED" },
    { 15, "safety_enabled", "Safety Enabled", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 16, "safety_attack", "Safety Attack", Kind::Float, 0.0f, 5.0f, 0.01f, 0.0001f, "A", "" },
    { 17, "safety_release", "Safety Release", Kind::Float, 1.0f, 500.0f, 0.01f, 20.0f, "A", "" },
    { 18, "safety_knee", "Safety Knee", Kind::Float, 0.0f, 12.0f, 0.01f, 0.0f, "A", "" },
    { 19, "inputLevelingEnabled", "Input Leveling Enabled", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "AM", "" },
    { 20, "inputBlockSize", "Input Block Size", Kind::Int, 16.0f, 4096.0f, 1.0f, 64.0f, "A", "" },
    { 21, "inputOverlap", "Input Overlap", Kind::Int, 16.0f, 2048.0f, 1.0f, 16.0f, "A", "" },
    { 22, "inputPeakSmoother", "Input Peak Smoother", Kind::Float, 0.0f, 1.0f, 0.01f, 0.1f, "A", "" },
    { 23, "inputRmsSmoother", "Input RMS Smoother", Kind::Float, 0.0f, 1.0f, 0.01f, 0.1f, "A", "" },
    { 24, "inputLimiterRelease", "Input Limiter Release", Kind::Float, 0.001f, 0.5f, 0.01f, 0.01f, "A", "" },
    { 25, "inMaxGainDb", "Input Max Gain", Kind::Float, -12.0f, 12.0f, 0.01f, 12.0f, "A", "" },
    { 26, "inMinGainDb", "Input Min Gain", Kind::Float, -12.0f, 12.0f, 0.01f, -12.0f, "A", "" },
    { 27, "inCrestComp", "Input Crest Compensation", Kind::Float, 0.0f, 1.0f, 0.01f, 0.35f, "A", "" },
    { 28, "adaptTargetPercent", "Adaptive Target %", Kind::Float, 0.0f, 2.0f, 0.01f, 1.0f, "A", "" },
    { 29, "adaptEvalIntervalMs", "Adaptive Eval Interval", Kind::Float, 5.0f, 100.0f, 0.01f, 50.0f, "A", "" },
    { 30, "adaptRampRateDbSec", "Adaptive Ramp Rate", Kind::Float, 0.1f, 5.0f, 0.01f, 0.5f, "A", "" },
    { 31, "adaptVelocityFloor", "Adaptive Velocity Floor", Kind::Float, 0.0f, 0.5f, 0.01f, 0.0f, "A", "" },
    { 32, "adaptMaxDriveDb", "Adaptive Max Drive", Kind::Float, 0.0f, 24.0f, 0.01f, 12.0f, "A", "" },
    { 33, "peakAdaptThreshold", "Peak Adapt Threshold", Kind::Float, 0.8f, 1.0f, 0.01f, 1.0f, "A", "" },
    { 34, "adaptPeakGateMode", "Peak Gate Clamp Mode", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "A", "" },
    { 35, "adaptBaselineMs", "Adaptive Baseline", Kind::Float, 1000.0f, 60000.0f, 0.01f, 5000.0f, "A", "" },
    { 36, "adaptShortWindowMs", "Adaptive Short Window", Kind::Float, 500.0f, 5000.0f, 0.01f, 3000.0f, "A", "" },
    { 37, "adaptIntegratedWindowMs", "Adaptive Integrated Window", Kind::Float, 10000.0f, 120000.0f, 0.01f, 30000.0f, "A", "" },
    { 38, "adaptLongWindowMs", "Adaptive Long Window", Kind::Float, 30000.0f, 600000.0f, 0.01f, 120000.0f, "A", "" },
    { 39, "adaptAccelThreshold", "Adaptive Accel Threshold", Kind::Float, 0.0f, 5.0f, 0.01f, 1.7f, "A", "" },
    { 40, "adaptGrEngagementEvals", "Adaptive GR Evaluation Count", Kind::Int, 1.0f, 16.0f, 1.0f, 2.0f, "A", "" },
    { 41, "adaptGrEngagementDb", "Adaptive GR Threshold", Kind::Float, 0.0f, 1.0f, 0.01f, 0.07f, "A", "" },
    { 42, "adaptWeightA1Momentary", "Adaptive Weight A1 Momentary", Kind::Float, 0.0f, 2.0f, 0.01f, 1.0f, "A", "" },
    { 43, "adaptWeightBRms", "Adaptive Weight B RMS", Kind::Float, 0.0f, 2.0f, 0.01f, 0.7f, "A", "" },
    { 44, "adaptWeightBMomentary", "Adaptive Weight B Momentary", Kind::Float, 0.0f, 2.0f, 0.01f, 1.0f, "A", "" },
    { 45, "adaptWeightCRms", "Adaptive Weight C RMS", Kind::Float, 0.0f, 2.0f, 0.01f, 1.5f, "A", "" },
    { 46, "adaptWeightCMomentary", "Adaptive Weight C Momentary", Kind::Float, 0.0f, 2.0f, 0.01f, 1.0f, "A", "" },
    { 47, "adaptShadowAnalysisMode", "Adaptive Shadow Analysis Mode", Kind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, "AM", "fast|slow" },
    { 48, "outputLevelingEnabled", "Output Leveling Enabled", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 49, "outputBlockSize", "Output Block Size", Kind::Int, 1.0f, 4096.0f, 1.0f, 32.0f, "A", "" },
    { 50, "outputOverlap", "Output Overlap", Kind::Int, 0.0f, 2048.0f, 1.0f, 16.0f, "A", "" },
    { 51, "outputPeakSmoother", "Output Peak Smoother", Kind::Float, 0.0f, 1.0f, 0.01f, 0.73f, "A", "" },
    { 52, "outputRmsSmoother", "Output RMS Smoother", Kind::Float, 0.0f, 1.0f, 0.01f, 0.37f, "A", "" },
    { 53, "outputLimiterRelease", "Output Limiter Release", Kind::Float, 0.001f, 0.95f, 0.0001f, 0.1f, "A", "" },
    { 54, "outMaxGainDb", "Output Max Gain", Kind::Float, -12.0f, 12.0f, 0.01f, 12.0f, "A", "" },
    { 55, "outMinGainDb", "Output Min Gain", Kind::Float, -12.0f, 12.0f, 0.01f, -12.0f, "A", "" },
    { 56, "outCrestComp", "Output Crest Compensation", Kind::Float, 0.0f, 1.0f, 0.01f, 0.8f, "A", "" },
    { 57, "softSafetyAlgorithm", "Soft Safety Algorithm", Kind::Int, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 58, "softSafetyPeakSmootherMVP2", "Soft Safety MVP2 Peak Smoother", Kind::Float, 0.0f, 1.0f, 0.01f, 0.1f, "A", "" },
    { 59, "softSafetyRmsSmootherMVP2", "Soft Safety MVP2 RMS Smoother", Kind::Float, 0.0f, 1.0f, 0.01f, 0.1f, "A", "" },
    { 60, "softSafetyLimiterReleaseMVP2", "Soft Safety MVP2 Limiter Release", Kind::Float, 0.001f, 0.95f, 0.0001f, 0.01f, "A", "" },
    { 61, "softSafetyReferenceMode", "Soft Safety Reference Mode", Kind::Int, 0.0f, 2.0f, 1.0f, 2.0f, "A", "" },
    { 62, "softSafetyDeadband", "Soft Safety Deadband", Kind::Float, 0.0f, 6.0f, 0.01f, 0.0f, "A", "" },
    { 63, "softSafetyHoldMs", "Soft Safety Hold", Kind::Float, 0.0f, 200.0f, 0.01f, 0.0f, "A", "" },
    { 64, "softSafetyLookaheadMs", "Soft Safety Lookahead", Kind::Float, 0.0f, 5.0f, 0.01f, 0.0f, "A", "" },
    { 65, "softSafetyCrestBias", "Soft Safety Crest Bias", Kind::Float, 0.5f, 2.0f, 0.01f, 1.0f, "A", "" },
    { 66, "softSafetyExploitAmount", "Soft Safety Exploit", Kind::Float, 0.0f, 1.0f, 0.01f, 0.0f, "A", "" },
    { 67, "frequency_response", "Frequency Response", Kind::Float, 0.0f, 1.0f, 0.01f, 0.3f, "A", "" },
    { 68, "reconstruction_freq_power", "Recon K Pow", Kind::Float, 0.0f, 2.0f, 0.01f, 1.0f, "A", "" },
    { 69, "reconstruction_method", "Recon Method", Kind::Choice, 0.0f, 4.0f, 1.0f, 1.0f, "AM", "Minimum|Weighted|RMS|Peak-Aware|Pure Research" },
    { 70, "tone_balance", "Tone Balance", Kind::Float, -1.0f, 1.0f, 0.01f, 0.48f, "A", "" },
    { 71, "freq_attack_scale", "Freq Atk Scale", Kind::Float, 0.0f, 1.0f, 0.01f, 0.05f, "A", "" },
    { 72, "freq_release_scale", "Freq Rel Scale", Kind::Float, 0.0f, 1.0f, 0.01f, 0.05f, "A", "" },
    { 73, "attackReleaseScaleNew", "Attack Release Scale New", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 74, "enabledSimpleLimiter1Slot1", "Enabled Simple L1S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 75, "kneeWidthSimpleLimiter1Slot1", "Knee Width Simple L1S1", Kind::Float, 0.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 76, "attackSimpleLimiter1Slot1", "Attack Simple L1S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.02f, "A", "" },
    { 77, "releaseSimpleLimiter1Slot1", "Release Simple L1S1", Kind::Float, 1.0f, 500.0f, 0.01f, 40.0f, "A", "" },
    { 78, "lookaheadSimpleLimiter1Slot1", "Lookahead Simple L1S1", Kind::Float, 0.001f, 15.0f, 0.01f, 0.3f, "A", "" },
    { 79, "enabledSimpleLimiter2Slot1", "Enabled Simple L2S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 80, "thresholdSimpleLimiter2Slot1", "Threshold Simple L2S1", Kind::Float, -30.0f, 0.0f, 0.01f, 0.0f, "A", "" },
    { 81, "kneeWidthSimpleLimiter2Slot1", "Knee Width Simple L2S1", Kind::Float, 0.0f, 20.0f, 0.01f, 10.0f, "A", "" },
    { 82, "attackSimpleLimiter2Slot1", "Attack Simple L2S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.02f, "A", "" },
    { 83, "releaseSimpleLimiter2Slot1", "Release Simple L2S1", Kind::Float, 1.0f, 500.0f, 0.01f, 20.0f, "A", "" },
    { 84, "lookaheadSimpleLimiter2Slot1", "Lookahead Simple L2S1", Kind::Float, 0.001f, 15.0f, 0.01f, 0.68f, "A", "" },
    { 85, "attackLimiter1Slot1", "Attack L1S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.02f, "A", "" },
    { 86, "releaseLimiter1Slot1", "Release L1S1", Kind::Float, 1.0f, 500.0f, 0.01f, 20.0f, "A", "" },
    { 87, "lookaheadLimiter1Slot1", "Lookahead L1S1", Kind::Float, 0.001f, 15.0f, 0.01f, 0.68f, "A", "" },
    { 88, "maxFilterEnableLimiter1Slot1", "Max Filter L1S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 89, "maxFilterCutoffLimiter1Slot1", "Max Filter Cutoff L1S1", Kind::Float, 50.0f, 20000.0f, 0.01f, 10000.0f, "A", "" },
    { 90, "maxFilterSlopeLimiter1Slot1", "Max Filter Slope L1S1", Kind::Float, 6.0f, 48.0f, 0.01f, 18.0f, "A", "" },
    { 91, "attackLimiter2Slot1", "Attack L2S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.001f, "A", "" },
    { 92, "releaseLimiter2Slot1", "Release L2S1", Kind::Float, 1.0f, 500.0f, 0.01f, 20.0f, "A", "" },
    { 93, "lookaheadLimiter2Slot1", "Lookahead L2S1", Kind::Float, 0.001f, 15.0f, 0.01f, 0.68f, "A", "" },
    { 94, "maxFilterEnableLimiter2Slot1", "Max Filter L2S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 95, "maxFilterCutoffLimiter2Slot1", "Max Filter Cutoff L2S1", Kind::Float, 50.0f, 20000.0f, 0.01f, 10000.0f, "A", "" },
    { 96, "maxFilterSlopeLimiter2Slot1", "Max Filter Slope L2S1", Kind::Float, 6.0f, 48.0f, 0.01f, 18.0f, "A", "" },
    { 97, "standardLookaheadL1S1", "Standard Lookahead L1S1", Kind::Float, 0.001f, 15.0f, 0.01f, 1.2f, "A", "" },
    { 98, "standardAttackL1S1", "Standard Attack L1S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.16f, "A", "" },
    { 99, "standardReleaseL1S1", "Standard Release L1S1", Kind::Float, 1.0f, 100.0f, 0.01f, 9.0f, "A", "" },
    { 100, "standardSmoothAmountL1S1", "Standard Smooth L1S1", Kind::Float, 0.0f, 1.0f, 0.01f, 0.1f, "A", "" },
    { 101, "standardAutoEnvTransL1S1", "Standard Auto Env Trans L1S1", Kind::Float, 1.0f, 50.0f, 0.01f, 18.0f, "A", "" },
    { 102, "standardAutoEnvEnabledL1S1", "Standard Auto Attack L1S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 103, "standardAutoReleaseEnabledL1S1", "Standard Auto Release L1S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 104, "standardAutoEnvModeL1S1", "Standard Auto Env Mode L1S1", Kind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, "A", "PRE_IN|POST_IN" },
    { 105, "standardLookaheadL2S1", "Standard Lookahead L2S1", Kind::Float, 0.001f, 15.0f, 0.01f, 1.2f, "A", "" },
    { 106, "standardAttackL2S1", "Standard Attack L2S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.16f, "A", "" },
    { 107, "standardReleaseL2S1", "Standard Release L2S1", Kind::Float, 1.0f, 100.0f, 0.01f, 9.0f, "A", "" },
    { 108, "standardSmoothAmountL2S1", "Standard Smooth L2S1", Kind::Float, 0.0f, 1.0f, 0.01f, 0.5f, "A", "" },
    { 109, "standardAutoEnvTransL2S1", "Standard Auto Env Trans L2S1", Kind::Float, 1.0f, 50.0f, 0.01f, 10.0f, "A", "" },
    { 110, "standardAutoEnvEnabledL2S1", "Standard Auto Attack L2S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 111, "standardAutoReleaseEnabledL2S1", "Standard Auto Release L2S1", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 112, "standardAutoEnvModeL2S1", "Standard Auto Env Mode L2S1", Kind::Choice, 0.0f, 1.0f, 1.0f, 0.0f, "A", "PRE_IN|POST_IN" },
    { 113, "enhancedLookaheadL1S1", "Enhanced Lookahead L1S1", Kind::Float, 0.001f, 15.0f, 0.01f, 0.62f, "A", "" },
    { 114, "enhancedAttackL1S1", "Enhanced Attack L1S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.3f, "A", "" },
    { 115, "enhancedReleaseL1S1", "Enhanced Release L1S1", Kind::Float, 1.0f, 100.0f, 0.01f, 18.0f, "A", "" },
    { 116, "enhancedRunningAvgSizeL1S1", "Enhanced Running Avg L1S1", Kind::Float, 1.0f, 256.0f, 0.01f, 30.0f, "A", "" },
    { 117, "enhancedRunningAvgWeightL1S1", "Enhanced Running Avg Weight L1S1", Kind::Float, 0.0f, 1.0f, 0.01f, 0.45f, "A", "" },
    { 118, "enhancedMaxFilterLengthL1S1", "Enhanced Max Filter Length L1S1", Kind::Float, 1.0f, 512.0f, 0.01f, 40.0f, "A", "" },
    { 119, "enhancedMaxFilterHoldL1S1", "Enhanced Max Filter Hold L1S1", Kind::Float, 0.0f, 10.0f, 0.01f, 0.3f, "A", "" },
    { 120, "enhancedLookaheadL2S1", "Enhanced Lookahead L2S1", Kind::Float, 0.001f, 15.0f, 0.01f, 0.62f, "A", "" },
    { 121, "enhancedAttackL2S1", "Enhanced Attack L2S1", Kind::Float, 0.001f, 5.0f, 0.01f, 0.3f, "A", "" },
    { 122, "enhancedReleaseL2S1", "Enhanced Release L2S1", Kind::Float, 1.0f, 100.0f, 0.01f, 18.0f, "A", "" },
    { 123, "enhancedRunningAvgSizeL2S1", "Enhanced Running Avg L2S1", Kind::Float, 1.0f, 256.0f, 0.01f, 30.0f, "A", "" },
    { 124, "enhancedRunningAvgWeightL2S1", "Enhanced Running Avg Weight L2S1", Kind::Float, 0.0f, 1.0f, 0.01f, 0.45f, "A", "" },
    { 125, "enhancedMaxFilterLengthL2S1", "Enhanced Max Filter Length L2S1", Kind::Float, 1.0f, 512.0f, 0.01f, 40.0f, "A", "" },
    { 126, "enhancedMaxFilterHoldL2S1", "Enhanced Max Filter Hold L2S1", Kind::Float, 0.0f, 10.0f, 0.01f, 0.3f, "A", "" },
    { 127, "isYsraMaxFilter", "YSRA Max Filter", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 128, "ysraMaxFilterBufferLength", "YSRA Max Filter Buffer", Kind::Int, 8.0f, 512.0f, 1.0f, 30.0f, "A", "" },
    { 129, "ysraMaxFilterHoldSamples", "YSRA Max Filter Hold", Kind::Int, 1.0f, 256.0f, 1.0f, 1.0f, "A", "" },
    { 130, "buff_defense", "Buffer Defense", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 131, "fft_attack", "FFT Attack", Kind::Choice, 0.0f, 7.0f, 1.0f, 1.0f, "N", "1ms|10ms|20ms|30ms|40ms|50ms|75ms|100ms" },
    { 132, "fft_release", "FFT Release", Kind::Choice, 0.0f, 10.0f, 1.0f, 1.0f, "N", "10ms|50ms|100ms|150ms|200ms|250ms|300ms|350ms|400ms|450ms|500ms" },
    { 133, "fft_size", "FFT Size", Kind::Choice, 0.0f, 4.0f, 1.0f, 0.0f, "N", "1024|2048|4096|8192|16384" },
    { 134, "window_type", "Window Type", Kind::Choice, 0.0f, 7.0f, 1.0f, 2.0f, "N", "Rectangular|Triangular|Hann|Hamming|Blackman|Blackman-Harris|Flat Top|Kaiser" },
    { 135, "fft_averaging", "FFT Averaging", Kind::Choice, 0.0f, 7.0f, 1.0f, 1.0f, "N", "0.02|0.1|0.2|0.3|0.5|0.7|0.9|1.0" },
    { 136, "fft_hold", "FFT Hold", Kind::Float, 0.0f, 1000.0f, 0.01f, 0.0f, "N", "" },
    { 137, "spectrogram_fft_size", "Spectrogram FFT Size", Kind::Choice, 0.0f, 1.0f, 1.0f, 0.0f, "N", "1024|2048" },
    { 138, "spectrogram_window_type", "Spectrogram Window Type", Kind::Choice, 0.0f, 7.0f, 1.0f, 2.0f, "N", "Rectangular|Triangular|Hann|Hamming|Blackman|Blackman-Harris|Flat Top|Kaiser" },
    { 139, "spectrogram_averaging", "Spectrogram Averaging", Kind::Choice, 0.0f, 7.0f, 1.0f, 3.0f, "N", "0.02|0.1|0.2|0.3|0.5|0.7|0.9|1.0" },
    { 140, "spectrogram_release", "Spectrogram Release", Kind::Choice, 0.0f, 10.0f, 1.0f, 1.0f, "N", "10ms|50ms|100ms|150ms|200ms|250ms|300ms|350ms|400ms|450ms|500ms" },
    { 141, "spectrogram_history", "Spectrogram History", Kind::Choice, 0.0f, 13.0f, 1.0f, 10.0f, "N", "30|45|60|75|90|120|150|180|240|300|360|420|480|540" },
    { 142, "spectrogram_slices", "Spectrogram Slices", Kind::Choice, 0.0f, 10.0f, 1.0f, 5.0f, "N", "40|60|80|100|120|160|200|240|280|320|360" },
    { 143, "spectrogram_fade", "Spectrogram Fade", Kind::Choice, 0.0f, 15.0f, 1.0f, 15.0f, "N", "5%|10%|15%|20%|25%|30%|35%|38%|40%|45%|50%|60%|70%|80%|90%|100%" },
    { 144, "spectrogram_intensity", "Spectrogram Intensity", Kind::Choice, 0.0f, 6.0f, 1.0f, 6.0f, "N", "40%|50%|60%|70%|80%|90%|100%" },
    { 145, "spectrogram_projection", "Spectrogram Projection", Kind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, "N", "Classic|True 3D" },
    { 146, "spectrogram_placement", "Spectrogram Placement", Kind::Choice, 0.0f, 3.0f, 1.0f, 0.0f, "N", "Envelope Grid|Envelope Fit|Front Grid|Front Anchor" },
    { 147, "spectrogram_yaw", "Spectrogram Yaw", Kind::Float, -180.0f, 180.0f, 0.01f, -60.0f, "N", "" },
    { 148, "spectrogram_pitch", "Spectrogram Pitch", Kind::Float, -180.0f, 180.0f, 0.01f, 25.0f, "N", "" },
    { 149, "spectrogram_roll", "Spectrogram Roll", Kind::Float, 0.0f, 360.0f, 0.01f, 0.0f, "N", "" },
    { 150, "spectrogram_depth", "Spectrogram Depth", Kind::Float, 0.0f, 540.0f, 0.01f, 320.0f, "N", "" },
    { 151, "spectrogram_perspective", "Spectrogram Perspective", Kind::Float, 0.5f, 2.5f, 0.01f, 1.15f, "N", "" },
    { 152, "spectrogram_db_floor", "Spectrogram dB Floor", Kind::Choice, 0.0f, 4.0f, 1.0f, 3.0f, "N", "-40|-60|-80|-100|-120" },
    { 153, "polar_sample_yaw", "Polar Sample Yaw", Kind::Float, -180.0f, 180.0f, 0.01f, 0.0f, "N", "" },
    { 154, "polar_sample_pitch", "Polar Sample Pitch", Kind::Float, -180.0f, 180.0f, 0.01f, 18.0f, "N", "" },
    { 155, "polar_sample_roll", "Polar Sample Roll", Kind::Float, 0.0f, 360.0f, 0.01f, 0.0f, "N", "" },
    { 156, "polar_sample_perspective", "Polar Sample Perspective", Kind::Float, 0.5f, 2.5f, 0.01f, 1.15f, "N", "" },
    { 157, "polar_sample_3d", "Polar Sample 3D", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 158, "windowWidth", "Window Width", Kind::Float, 760.0f, 1100.0f, 0.01f, 760.0f, "N", "" },
    { 159, "windowHeight", "Window Height", Kind::Float, 650.0f, 800.0f, 0.01f, 650.0f, "N", "" },
    { 160, "party_mode", "Party Mode", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, "N", "" },
    { 161, "controlPanelWidthIncrement", "Control Panel Width", Kind::Choice, 0.0f, 5.0f, 1.0f, 1.0f, "NM", "230|330|430|530|630|730" },
    { 162, "yAxisRange", "Y-Axis Range", Kind::Choice, 0.0f, 4.0f, 1.0f, 4.0f, "N", "-20|-40|-60|-80|-100" },
    { 163, "waveform_y_range", "Waveform Y Range", Kind::Float, 0.0f, 9.0f, 0.01f, 2.0f, "N", "" },
    { 164, "waveformInputRaw", "Waveform Input Raw", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 165, "waveformOutput", "Waveform Output", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 166, "waveformGainReduction", "Waveform Gain Reduction", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 167, "waveformON", "Waveform Graph ON", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 168, "tooltip_enabled", "Tooltip Enabled", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 169, "onboarding_completed", "Onboarding Completed", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 170, "arrow_meter", "Arrow Meter Toggle", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 171, "loudnessMeterEnabled", "Loudness Meter Enabled", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "AM", "" },
    { 172, "stereoButton", "Stereo Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 173, "leftButton", "Left Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 174, "rightButton", "Right Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 175, "midButton", "Mid Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 176, "sidesButton", "Sides Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 177, "lissajousButton", "Lissajous Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 178, "polarSampleButton", "Polar Sample Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 179, "polarLevelButton", "Polar Level Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 180, "spectrumButton", "Spectrum Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 181, "spectrogramButton", "Spectrogram Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 182, "waveformGraphButton", "Waveform Graph Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 183, "meteringWindowButton", "Metering Window Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 184, "loudnessWindowButton", "Loudness Window Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 185, "nav1_button", "Nav 1 Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "NM", "" },
    { 186, "nav2_button", "Nav 2 Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "NM", "" },
    { 187, "nav3_button", "Nav 3 Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 188, "nav4_button", "Nav 4 Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 189, "nav5_button", "Nav 5 Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 190, "nav6_button", "TEST", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 191, "nav7_button", "Help Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 192, "nav8_button", "Meter Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "NM", "" },
    { 193, "right_column_open", "Right Column Open", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 194, "graph_inspector_active", "Graph Inspector Active", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 195, "globalNavButton", "Global Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 196, "pass2NavButton", "Pass 2 Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 197, "autoNavButton", "Auto Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 198, "safetyNavButton", "Safety Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 199, "accountButton", "Account Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "N", "" },
    { 200, "reserveTestButton", "Reserve Test Button", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 201, "reserveStereoMode", "Reserve Stereo Mode", Kind::Choice, 0.0f, 2.0f, 1.0f, 0.0f, "A", "STEREO|LEFT|RIGHT" },
    { 202, "bgAnimationPaused", "Background Animation Paused", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, "N", "" },
    { 203, "backgroundStyle", "Background Style", Kind::Choice, 0.0f, 26.0f, 1.0f, 0.0f, "N", "Orbs|Diamonds|Scanlines|Starburst|Aurora|Matrix|Rings|Hexagons|Stripes|Bokeh|Grain|Orbs B|Diamonds B|Scanlines B|Starburst B|Aurora B|Matrix B|Rings B|Hexagons B|Stripes B|Bokeh B|Grain B|Crossfeed|Tessaly|Sound Ripples|Synth Terrain|Vira Hearing Pulse" },
    { 204, "force_reset", "Force Reset", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "NM", "" },
    { 205, "reset_level", "Reset Level", Kind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, "N", "None|Minimal|Medium|Full" },
    { 206, "input_lock", "Input Gain Lock", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 207, "output_lock", "Output Gain Lock", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 208, "drive_lock", "Drive Lock", Kind::Bool, 0.0f, 1.0f, 1.0f, 0.0f, "A", "" },
    { 209, "factory_drive_mode", "Factory Preset Drive", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, "NM", "Baseline|Neutral|Personalized" },
    { 210, "htProfile0DriveDb", "Profile 1 Drive dB", Kind::Float, -1.0f, 20.0f, 0.01f, 0.0f, "AM", "" },
    { 211, "htProfile1DriveDb", "Profile 2 Drive dB", Kind::Float, -1.0f, 20.0f, 0.01f, 0.0f, "AM", "" },
    { 212, "ysraPass1Point0Drive", "YSRA P1 Point 0 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 213, "ysraPass1Point0Reduction", "YSRA P1 Point 0 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.24f, "A", "" },
    { 214, "ysraPass1Point1Drive", "YSRA P1 Point 1 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 4.0f, "A", "" },
    { 215, "ysraPass1Point1Reduction", "YSRA P1 Point 1 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.05f, "A", "" },
    { 216, "ysraPass1Point2Drive", "YSRA P1 Point 2 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 8.0f, "A", "" },
    { 217, "ysraPass1Point2Reduction", "YSRA P1 Point 2 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.12f, "A", "" },
    { 218, "ysraPass1Point3Drive", "YSRA P1 Point 3 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 12.0f, "A", "" },
    { 219, "ysraPass1Point3Reduction", "YSRA P1 Point 3 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.19f, "A", "" },
    { 220, "ysraPass1Point4Drive", "YSRA P1 Point 4 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 16.0f, "A", "" },
    { 221, "ysraPass1Point4Reduction", "YSRA P1 Point 4 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.51f, "A", "" },
    { 222, "ysraPass1Point5Drive", "YSRA P1 Point 5 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 20.0f, "A", "" },
    { 223, "ysraPass1Point5Reduction", "YSRA P1 Point 5 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.68f, "A", "" },
    { 224, "simplePoint0Drive", "Simple Point 0 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 225, "simplePoint0Reduction", "Simple Point 0 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.34f, "A", "" },
    { 226, "simplePoint1Drive", "Simple Point 1 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 4.0f, "A", "" },
    { 227, "simplePoint1Reduction", "Simple Point 1 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.21f, "A", "" },
    { 228, "simplePoint2Drive", "Simple Point 2 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 6.0f, "A", "" },
    { 229, "simplePoint2Reduction", "Simple Point 2 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.38f, "A", "" },
    { 230, "simplePoint3Drive", "Simple Point 3 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 11.0f, "A", "" },
    { 231, "simplePoint3Reduction", "Simple Point 3 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.41f, "A", "" },
    { 232, "simplePoint4Drive", "Simple Point 4 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 16.0f, "A", "" },
    { 233, "simplePoint4Reduction", "Simple Point 4 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.12f, "A", "" },
    { 234, "simplePoint5Drive", "Simple Point 5 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 20.0f, "A", "" },
    { 235, "simplePoint5Reduction", "Simple Point 5 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.23f, "A", "" },
    { 236, "standardPoint0Drive", "Standard Point 0 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 237, "standardPoint0Reduction", "Standard Point 0 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.78f, "A", "" },
    { 238, "standardPoint1Drive", "Standard Point 1 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 4.0f, "A", "" },
    { 239, "standardPoint1Reduction", "Standard Point 1 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.05f, "A", "" },
    { 240, "standardPoint2Drive", "Standard Point 2 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 8.0f, "A", "" },
    { 241, "standardPoint2Reduction", "Standard Point 2 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.57f, "A", "" },
    { 242, "standardPoint3Drive", "Standard Point 3 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 12.0f, "A", "" },
    { 243, "standardPoint3Reduction", "Standard Point 3 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.74f, "A", "" },
    { 244, "standardPoint4Drive", "Standard Point 4 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 16.0f, "A", "" },
    { 245, "standardPoint4Reduction", "Standard Point 4 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.45f, "A", "" },
    { 246, "standardPoint5Drive", "Standard Point 5 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 20.0f, "A", "" },
    { 247, "standardPoint5Reduction", "Standard Point 5 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.3f, "A", "" },
    { 248, "enhancedPoint0Drive", "Enhanced Point 0 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 0.0f, "A", "" },
    { 249, "enhancedPoint0Reduction", "Enhanced Point 0 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.98f, "A", "" },
    { 250, "enhancedPoint1Drive", "Enhanced Point 1 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 4.0f, "A", "" },
    { 251, "enhancedPoint1Reduction", "Enhanced Point 1 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.24f, "A", "" },
    { 252, "enhancedPoint2Drive", "Enhanced Point 2 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 8.0f, "A", "" },
    { 253, "enhancedPoint2Reduction", "Enhanced Point 2 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, -0.05f, "A", "" },
    { 254, "enhancedPoint3Drive", "Enhanced Point 3 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 12.0f, "A", "" },
    { 255, "enhancedPoint3Reduction", "Enhanced Point 3 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.02f, "A", "" },
    { 256, "enhancedPoint4Drive", "Enhanced Point 4 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 15.0f, "A", "" },
    { 257, "enhancedPoint4Reduction", "Enhanced Point 4 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.29f, "A", "" },
    { 258, "enhancedPoint5Drive", "Enhanced Point 5 Drive", Kind::Float, 0.0f, 20.0f, 0.01f, 20.0f, "A", "" },
    { 259, "enhancedPoint5Reduction", "Enhanced Point 5 Reduction", Kind::Float, -1.0f, 1.0f, 0.01f, 0.43f, "A", "" },
    { 260, "current_language", "Current Language", Kind::Int, 0.0f, 6.0f, 1.0f, 0.0f, "A", "" },
    { 261, "thresholdLimiter2Slot1", "Threshold YSRA L2S1", Kind::Float, -30.0f, 0.0f, 0.01f, 0.0f, "A", "" },
    { 262, "standardThresholdL2S1", "Threshold Standard L2S1", Kind::Float, -30.0f, 0.0f, 0.01f, 0.0f, "A", "" },
    { 263, "enhancedThresholdL2S1", "Threshold Enhanced L2S1", Kind::Float, -30.0f, 0.0f, 0.01f, 0.0f, "A", "" },
};

struct ParameterLayout : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
};
} // namespace

TEST_F (ParameterLayout, MatchesThePublishedTableInOrder)
{
    const auto& params = processor->getParameters();
    const auto& list = processor->juce::AudioProcessor::getParameters();
    ASSERT_EQ ((size_t) list.size(), std::size (expectedLayout));

    for (const auto& e : expectedLayout)
    {
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[e.position - 1]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (200), e.name);
        EXPECT_EQ (p->getVersionHint(), 0);
        EXPECT_EQ (params.getParameter (e.id), p);
        EXPECT_TRUE (p->getLabel().isEmpty());

        const std::string flags = e.flags;
        EXPECT_EQ (p->isAutomatable(), flags == "A" || flags == "AM");
        EXPECT_EQ (p->isMetaParameter(), flags == "NM" || flags == "AM");

        const auto& range = p->getNormalisableRange();
        switch (e.kind)
        {
            case Kind::Float:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
                ASSERT_NE (f, nullptr);
                EXPECT_FLOAT_EQ (range.start, e.min);
                EXPECT_FLOAT_EQ (range.end, e.max);
                EXPECT_FLOAT_EQ (range.interval, e.step);
                // The value starts exactly at the default, even off the step grid; the host's
                // normalised default is the framework's snapped form of it.
                EXPECT_FLOAT_EQ (f->get(), e.defaultValue);
                EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), e.defaultValue, e.step);
                break;
            }
            case Kind::Bool:
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                EXPECT_EQ (p->getDefaultValue(), e.defaultValue);
                break;
            case Kind::Choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (c, nullptr);
                EXPECT_EQ (c->choices.joinIntoString ("|"), e.choices);
                EXPECT_EQ (c->getIndex(), (int) e.defaultValue);
                break;
            }
            case Kind::Int:
            {
                auto* i = dynamic_cast<juce::AudioParameterInt*> (p);
                ASSERT_NE (i, nullptr);
                EXPECT_EQ (i->getRange().getStart(), (int) e.min);
                EXPECT_EQ (i->getRange().getEnd(), (int) e.max);
                EXPECT_EQ (i->get(), (int) e.defaultValue);
                break;
            }
        }
    }
}

TEST_F (ParameterLayout, KindAndFlagCountsAndUniqueness)
{
    std::map<std::string, int> kinds, flags;
    std::set<juce::String> ids, names;
    for (auto* p : processor->juce::AudioProcessor::getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
        ids.insert (r->getParameterID());
        names.insert (r->getName (200));
        kinds[dynamic_cast<juce::AudioParameterFloat*> (p) ? "float" : dynamic_cast<juce::AudioParameterBool*> (p) ? "bool"
                                                                   : dynamic_cast<juce::AudioParameterChoice*> (p) ? "choice"
                                                                                                                   : "int"]++;
        flags[std::string (p->isAutomatable() ? "A" : "N") + (p->isMetaParameter() ? "M" : "")]++;
    }

    EXPECT_EQ (ids.size(), 263u);
    EXPECT_EQ (names.size(), 263u);
    EXPECT_EQ (kinds["float"], 162);
    EXPECT_EQ (kinds["bool"], 62);
    EXPECT_EQ (kinds["choice"], 29);
    EXPECT_EQ (kinds["int"], 10);
    EXPECT_EQ (flags["A"], 178);
    EXPECT_EQ (flags["N"], 59);
    EXPECT_EQ (flags["NM"], 17);
    EXPECT_EQ (flags["AM"], 9);
}

TEST_F (ParameterLayout, ValueTextsAreTheFrameworkDefaults)
{
    auto& params = processor->getParameters();
    const auto text = [&] (const char* id)
    {
        auto* p = params.getParameter (id);
        return p->getText (p->getValue(), 0);
    };

    EXPECT_EQ (text ("output"), "0.00");
    EXPECT_EQ (text ("outputLimiterRelease"), "0.1000");
    EXPECT_EQ (text ("bypass"), "in");
    EXPECT_EQ (text ("tone"), "Off");
    EXPECT_EQ (text ("adaptPeakGateMode"), "On");
    EXPECT_EQ (text ("typeLimiter2Slot1"), "SIMPLE");
    EXPECT_EQ (text ("inputBlockSize"), "64");

    auto* drive = params.getParameter ("drive");
    EXPECT_EQ (drive->getText (drive->convertTo0to1 (12.0f), 0), "12.00");
    EXPECT_NEAR (drive->getValueForText ("12"), drive->convertTo0to1 (12.0f), 1.0e-6f);

    auto* blockSize = params.getParameter ("inputBlockSize");
    EXPECT_FLOAT_EQ (blockSize->convertFrom0to1 (blockSize->getValueForText ("99999")), 4096.0f);

    auto* type = params.getParameter ("typeLimiter1Slot1");
    EXPECT_FLOAT_EQ (type->convertFrom0to1 (type->getValueForText ("ENHANCED")), 3.0f);
}

TEST_F (ParameterLayout, SkewedReleaseHasItsCentreAtPointEight)
{
    for (const auto* id : { "outputLimiterRelease", "softSafetyLimiterReleaseMVP2" })
    {
        auto* p = processor->getParameters().getParameter (id);
        EXPECT_NEAR (p->convertFrom0to1 (0.5f), 0.8f, 1.0e-4f) << id;
        EXPECT_NEAR (p->getNormalisableRange().skew, std::log (0.5) / std::log ((0.8 - 0.001) / (0.95 - 0.001)), 1.0e-4) << id;
    }
}

TEST_F (ParameterLayout, SafetyAttackStartsOffGridButSnapsWhenSet)
{
    auto* p = dynamic_cast<juce::AudioParameterFloat*> (processor->getParameters().getParameter ("safety_attack"));
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->get(), 0.0001f);

    p->setValueNotifyingHost (p->convertTo0to1 (1.234f));
    EXPECT_NEAR (p->get(), 1.23f, 1.0e-5f);
}
