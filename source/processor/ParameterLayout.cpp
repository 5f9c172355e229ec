/*
 * Builds the processor's parameter list as one long table of calls. createParameterLayout fills a
 * local ParameterList through the add helpers; a helper makes the range or the list of texts, and
 * makeParameter picks the class whose host flags match the Flags value. The order of the calls
 * becomes the order of the parameters, and the id string is the key under which a value is looked
 * up and saved. No call compares one parameter with another, so related values can be set in any
 * combination their own ranges allow.
 */
#include "processor/YSRALimiterAudioProcessor.h"

namespace
{
// Host flags of a parameter: A automatable, N not automatable, NM not automatable and a
// meta parameter, AM automatable and a meta parameter.
enum class Flags
{
    A,
    N,
    NM,
    AM
};

// The override changes only what the host is told. Range, default and storage come from the base,
// and code can still set the value. The inherited constructors let makeParameter pass the same
// arguments to whichever class it picks.
struct NonAutomatableParameterFloat : juce::AudioParameterFloat
{
    using juce::AudioParameterFloat::AudioParameterFloat;
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isAutomatable() const override { return false; }
};

// A meta parameter tells the host that changing it may change others. Here that goes with no
// automation, whereas the Meta classes below leave isAutomatable at the base's answer, which is
// true.
struct NonAutomatableMetaParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isAutomatable() const override { return false; }
    bool isMetaParameter() const override { return true; }
};

struct NonAutomatableMetaParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isAutomatable() const override { return false; }
    bool isMetaParameter() const override { return true; }
};

struct MetaAudioParameterFloat : juce::AudioParameterFloat
{
    using juce::AudioParameterFloat::AudioParameterFloat;
    bool isMetaParameter() const override { return true; }
};

struct MetaAudioParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isMetaParameter() const override { return true; }
};

struct MetaAudioParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isMetaParameter() const override { return true; }
};

using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// The class arguments stand for the flags A, N, NM and AM in that order; void marks a combination
// the value type does not have. The if constexpr drops the branch for void, as make_unique<void>
// would not compile. One return runs per call, so the arguments are not moved from twice.
template <typename Plain, typename NonAutomatable, typename NonAutomatableMeta, typename Meta, typename... Args>
std::unique_ptr<juce::RangedAudioParameter> makeParameter (Flags flags, Args&&... args)
{
    switch (flags)
    {
        case Flags::N:
            if constexpr (! std::is_void_v<NonAutomatable>)
                return std::make_unique<NonAutomatable> (std::forward<Args> (args)...);
            break;
        case Flags::NM:
            if constexpr (! std::is_void_v<NonAutomatableMeta>)
                return std::make_unique<NonAutomatableMeta> (std::forward<Args> (args)...);
            break;
        case Flags::AM:
            if constexpr (! std::is_void_v<Meta>)
                return std::make_unique<Meta> (std::forward<Args> (args)...);
            break;
        case Flags::A:
            return std::make_unique<Plain> (std::forward<Args> (args)...);
    }

    // Reached when the flag's class is void, such as NM for a float. Without assertions the result
    // is the plain class, so the host would see an automatable parameter.
    jassertfalse; // no class for this kind and flag
    return std::make_unique<Plain> (std::forward<Args> (args)...);
}

// The version hint is 0 throughout, so it does not set one parameter apart from another; Audio
// Unit builds use the hint when they order parameters.
juce::ParameterID pid (const char* id) { return juce::ParameterID { id, 0 }; }

// Steps count from min, not from zero. With a min of 0.001 the legal values are 0.001, 0.011,
// 0.021 and so on, so a host that asks for 0.3 gets 0.301.
void addFloat (ParameterList& params, const char* id, const char* name, float min, float max, float def, Flags flags)
{
    // The framework's (min, max, default) form: step 0.01, linear.
    params.push_back (makeParameter<juce::AudioParameterFloat, NonAutomatableParameterFloat, void, MetaAudioParameterFloat> (
        flags, pid (id), name, juce::NormalisableRange<float> (min, max, 0.01f), def));
}

void addSkewedRelease (ParameterList& params, const char* id, const char* name, float def, Flags flags)
{
    juce::NormalisableRange<float> range (0.001f, 0.95f, 0.0001f);
    // The skew puts 0.8 at the middle of the host's 0 to 1 scale: the lower half covers 0.001 to
    // 0.8 and the upper half 0.8 to 0.95. The exponent is log(0.5) / log(0.799 / 0.949), about
    // 4.03, so a default of 0.1 sits at about 0.0001 of the travel.
    range.setSkewForCentre (0.8f);
    params.push_back (makeParameter<juce::AudioParameterFloat, NonAutomatableParameterFloat, void, MetaAudioParameterFloat> (
        flags, pid (id), name, range, def));
}

// Bools and choices have a class for each of the four flags, so they do not reach the assertion in
// makeParameter.
void addBool (ParameterList& params, const char* id, const char* name, bool def, Flags flags)
{
    params.push_back (makeParameter<juce::AudioParameterBool, NonAutomatableParameterBool, NonAutomatableMetaParameterBool, MetaAudioParameterBool> (
        flags, pid (id), name, def));
}

// The default is a zero-based index into choices, and the parameter's value is that index, not the
// text. The host sees index / (count - 1): with four choices index 1 is 0.333, with five it is
// 0.25. Adding a text therefore shifts automation recorded on the 0 to 1 scale, and reordering
// texts changes what a saved index means.
void addChoice (ParameterList& params, const char* id, const char* name, std::initializer_list<const char*> choices, int def, Flags flags)
{
    juce::StringArray texts;
    for (auto* c : choices)
        texts.add (c);

    params.push_back (makeParameter<juce::AudioParameterChoice, NonAutomatableParameterChoice, NonAutomatableMetaParameterChoice, MetaAudioParameterChoice> (
        flags, pid (id), name, texts, def));
}

void addInt (ParameterList& params, const char* id, const char* name, int min, int max, int def, Flags flags)
{
    jassert (flags == Flags::A); // every integer parameter is a plain automatable one
    juce::ignoreUnused (flags);
    // Min and max are both reachable, so 0 to 6 gives seven values. The flag does not pick a class
    // here: a build without assertions makes a plain parameter whatever it says.
    params.push_back (std::make_unique<juce::AudioParameterInt> (pid (id), name, min, max, def));
}
} // namespace

// Sits outside the unnamed namespace, so other sources can call it, and spells out the vector type
// in place of the local alias. A further language needs the maximum of 6 raised, which also
// rescales the host's values: index 3 is 0.5 with seven languages but 0.429 with eight.
void addCurrentLanguageParameter (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& params)
{
    // Index order is the order of the built-in languages: en, ru, jp, pt, de, es, fr.
    addInt (params, "current_language", "Current Language", 0, 6, 0, Flags::A);
}

juce::AudioProcessorValueTreeState::ParameterLayout YSRALimiterAudioProcessor::createParameterLayout()
{
    ParameterList params;
    // Matches the number of calls below, so the list does not reallocate while it is filled. It is
    // no limit: a further call works, at the cost of a reallocation.
    params.reserve (263);

    // Input and output share one range, and their default of 0 is exactly at mid-travel: (0 + 20)
    // / 40 = 0.5.
    addFloat (params, "input", "Input", -20.0f, 20.0f, 0.0f, Flags::A);
    addFloat (params, "output", "Output", -20.0f, 20.0f, 0.0f, Flags::A);
    addFloat (params, "demoOutputGain", "Demo Output Gain", -20.0f, 0.0f, 0.0f, Flags::N);
    addBool (params, "demoPlayerEnabled", "Demo Player Enabled", false, Flags::NM);
    addFloat (params, "drive", "Drive", 0.0f, 20.0f, 0.0f, Flags::A);
    // The default 0 is the maximum, which the host sees as 1.0. The thresholds of the second
    // limiter further down use the same range and default.
    addFloat (params, "threshold", "Threshold", -30.0f, 0.0f, 0.0f, Flags::A);
    addFloat (params, "ch_link", "Ch Link", 0.0f, 1.0f, 0.0f, Flags::A);
    // A choice and not a bool, so its value is an index: 0 is "in", 1 is "out". limiter_bypass
    // below is a separate bool with its own id.
    addChoice (params, "bypass", "", { "in", "out" }, 0, Flags::A);
    addBool (params, "limiter_bypass", "Limiter Bypass", false, Flags::AM);
    addBool (params, "tone", "Tone", false, Flags::A);
    addBool (params, "useMathFunctions", "Use Math Functions", false, Flags::A);
    // The range is lopsided: the default 0 sits at 5 / 7, about 0.714, and mid-travel is -1.5.
    addFloat (params, "driveReductionScale", "Drive Reduction Scale", -5.0f, 2.0f, 0.0f, Flags::A);
    // Both limiters list the same four types in the same order, so an index means the same in
    // each; a type added to one list has to go into the other to keep this. Only the default
    // differs: limiter 1 starts at index 0 and limiter 2 at index 1, SIMPLE.
    addChoice (params, "typeLimiter1Slot1", "Limiter 1 Type", { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" }, 0, Flags::AM);
    addChoice (params, "typeLimiter2Slot1", "Limiter 2 Type", { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" }, 1, Flags::AM);
    addBool (params, "safety_enabled", "Safety Enabled", false, Flags::A);
    addFloat (params, "safety_attack", "Safety Attack", 0.0f, 5.0f, 0.0001f, Flags::A);
    addFloat (params, "safety_release", "Safety Release", 1.0f, 500.0f, 20.0f, Flags::A);
    addFloat (params, "safety_knee", "Safety Knee", 0.0f, 12.0f, 0.0f, Flags::A);
    addBool (params, "inputLevelingEnabled", "Input Leveling Enabled", false, Flags::AM);
    // Block size and overlap have independent ranges, so a block of 16 with an overlap of 2048 is
    // a legal pair here. The output pair further down goes lower, to 1 and 0.
    addInt (params, "inputBlockSize", "Input Block Size", 16, 4096, 64, Flags::A);
    addInt (params, "inputOverlap", "Input Overlap", 16, 2048, 16, Flags::A);
    addFloat (params, "inputPeakSmoother", "Input Peak Smoother", 0.0f, 1.0f, 0.1f, Flags::A);
    addFloat (params, "inputRmsSmoother", "Input RMS Smoother", 0.0f, 1.0f, 0.1f, Flags::A);
    addFloat (params, "inputLimiterRelease", "Input Limiter Release", 0.001f, 0.5f, 0.01f, Flags::A);
    // The maximum and minimum gain share one range and start at opposite ends, which leaves all of
    // -12 to 12 open between them. No check here keeps the minimum under the maximum.
    addFloat (params, "inMaxGainDb", "Input Max Gain", -12.0f, 12.0f, 12.0f, Flags::A);
    addFloat (params, "inMinGainDb", "Input Min Gain", -12.0f, 12.0f, -12.0f, Flags::A);
    addFloat (params, "inCrestComp", "Input Crest Compensation", 0.0f, 1.0f, 0.35f, Flags::A);
    addFloat (params, "adaptTargetPercent", "Adaptive Target %", 0.0f, 2.0f, 1.0f, Flags::A);
    addFloat (params, "adaptEvalIntervalMs", "Adaptive Eval Interval", 5.0f, 100.0f, 50.0f, Flags::A);
    addFloat (params, "adaptRampRateDbSec", "Adaptive Ramp Rate", 0.1f, 5.0f, 0.5f, Flags::A);
    addFloat (params, "adaptVelocityFloor", "Adaptive Velocity Floor", 0.0f, 0.5f, 0.0f, Flags::A);
    addFloat (params, "adaptMaxDriveDb", "Adaptive Max Drive", 0.0f, 24.0f, 12.0f, Flags::A);
    addFloat (params, "peakAdaptThreshold", "Peak Adapt Threshold", 0.8f, 1.0f, 1.0f, Flags::A);
    addBool (params, "adaptPeakGateMode", "Peak Gate Clamp Mode", true, Flags::A);
    // The defaults rise from short (3000) to baseline (5000), integrated (30000) and long
    // (120000), but the ranges overlap: a short window of 5000 with a baseline of 1000 can be set.
    addFloat (params, "adaptBaselineMs", "Adaptive Baseline", 1000.0f, 60000.0f, 5000.0f, Flags::A);
    addFloat (params, "adaptShortWindowMs", "Adaptive Short Window", 500.0f, 5000.0f, 3000.0f, Flags::A);
    addFloat (params, "adaptIntegratedWindowMs", "Adaptive Integrated Window", 10000.0f, 120000.0f, 30000.0f, Flags::A);
    addFloat (params, "adaptLongWindowMs", "Adaptive Long Window", 30000.0f, 600000.0f, 120000.0f, Flags::A);
    addFloat (params, "adaptAccelThreshold", "Adaptive Accel Threshold", 0.0f, 5.0f, 1.7f, Flags::A);
    // Starts at 1, so a reader does not get a count of zero.
    addInt (params, "adaptGrEngagementEvals", "Adaptive GR Evaluation Count", 1, 16, 2, Flags::A);
    addFloat (params, "adaptGrEngagementDb", "Adaptive GR Threshold", 0.0f, 1.0f, 0.07f, Flags::A);
    // The weights are linear from 0 to 2, which puts 1.0 at mid-travel. They are independent and
    // need not add up to a fixed sum. B and C have an RMS and a momentary weight, A1 a momentary
    // one alone.
    addFloat (params, "adaptWeightA1Momentary", "Adaptive Weight A1 Momentary", 0.0f, 2.0f, 1.0f, Flags::A);
    addFloat (params, "adaptWeightBRms", "Adaptive Weight B RMS", 0.0f, 2.0f, 0.7f, Flags::A);
    addFloat (params, "adaptWeightBMomentary", "Adaptive Weight B Momentary", 0.0f, 2.0f, 1.0f, Flags::A);
    addFloat (params, "adaptWeightCRms", "Adaptive Weight C RMS", 0.0f, 2.0f, 1.5f, Flags::A);
    addFloat (params, "adaptWeightCMomentary", "Adaptive Weight C Momentary", 0.0f, 2.0f, 1.0f, Flags::A);
    addChoice (params, "adaptShadowAnalysisMode", "Adaptive Shadow Analysis Mode", { "fast", "slow" }, 1, Flags::AM);
    addBool (params, "outputLevelingEnabled", "Output Leveling Enabled", false, Flags::A);
    addInt (params, "outputBlockSize", "Output Block Size", 1, 4096, 32, Flags::A);
    addInt (params, "outputOverlap", "Output Overlap", 0, 2048, 16, Flags::A);
    addFloat (params, "outputPeakSmoother", "Output Peak Smoother", 0.0f, 1.0f, 0.73f, Flags::A);
    addFloat (params, "outputRmsSmoother", "Output RMS Smoother", 0.0f, 1.0f, 0.37f, Flags::A);
    // Skewed and with a fine step, where inputLimiterRelease above is linear from 0.001 to 0.5 in
    // steps of 0.01. The same host position therefore gives different values: 0.5 is 0.8 here and
    // about 0.25 there.
    addSkewedRelease (params, "outputLimiterRelease", "Output Limiter Release", 0.1f, Flags::A);
    addFloat (params, "outMaxGainDb", "Output Max Gain", -12.0f, 12.0f, 12.0f, Flags::A);
    addFloat (params, "outMinGainDb", "Output Min Gain", -12.0f, 12.0f, -12.0f, Flags::A);
    addFloat (params, "outCrestComp", "Output Crest Compensation", 0.0f, 1.0f, 0.8f, Flags::A);
    addInt (params, "softSafetyAlgorithm", "Soft Safety Algorithm", 0, 1, 0, Flags::A);
    addFloat (params, "softSafetyPeakSmootherMVP2", "Soft Safety MVP2 Peak Smoother", 0.0f, 1.0f, 0.1f, Flags::A);
    addFloat (params, "softSafetyRmsSmootherMVP2", "Soft Safety MVP2 RMS Smoother", 0.0f, 1.0f, 0.1f, Flags::A);
    // The default of 0.01 is only 0.009 above the minimum, and under this skew that is almost
    // indistinguishable from 0 on the host's scale.
    addSkewedRelease (params, "softSafetyLimiterReleaseMVP2", "Soft Safety MVP2 Limiter Release", 0.01f, Flags::A);
    addInt (params, "softSafetyReferenceMode", "Soft Safety Reference Mode", 0, 2, 2, Flags::A);
    addFloat (params, "softSafetyDeadband", "Soft Safety Deadband", 0.0f, 6.0f, 0.0f, Flags::A);
    addFloat (params, "softSafetyHoldMs", "Soft Safety Hold", 0.0f, 200.0f, 0.0f, Flags::A);
    addFloat (params, "softSafetyLookaheadMs", "Soft Safety Lookahead", 0.0f, 5.0f, 0.0f, Flags::A);
    // The default 1.0 is a third of the way up, (1 - 0.5) / 1.5, and not in the middle; mid-travel
    // gives 1.25.
    addFloat (params, "softSafetyCrestBias", "Soft Safety Crest Bias", 0.5f, 2.0f, 1.0f, Flags::A);
    addFloat (params, "softSafetyExploitAmount", "Soft Safety Exploit", 0.0f, 1.0f, 0.0f, Flags::A);
    addFloat (params, "frequency_response", "Frequency Response", 0.0f, 1.0f, 0.3f, Flags::A);
    addFloat (params, "reconstruction_freq_power", "Recon K Pow", 0.0f, 2.0f, 1.0f, Flags::A);
    addChoice (params, "reconstruction_method", "Recon Method", { "Minimum", "Weighted", "RMS", "Peak-Aware", "Pure Research" }, 1, Flags::AM);
    addFloat (params, "tone_balance", "Tone Balance", -1.0f, 1.0f, 0.48f, Flags::A);
    addFloat (params, "freq_attack_scale", "Freq Atk Scale", 0.0f, 1.0f, 0.05f, Flags::A);
    addFloat (params, "freq_release_scale", "Freq Rel Scale", 0.0f, 1.0f, 0.05f, Flags::A);
    addBool (params, "attackReleaseScaleNew", "Attack Release Scale New", false, Flags::A);
    // The two Simple groups have the same ranges but their own defaults: knee 0 against 10,
    // release 40 against 20, lookahead 0.3 against 0.68. Only the second has a threshold of its
    // own.
    addBool (params, "enabledSimpleLimiter1Slot1", "Enabled Simple L1S1", false, Flags::A);
    addFloat (params, "kneeWidthSimpleLimiter1Slot1", "Knee Width Simple L1S1", 0.0f, 20.0f, 0.0f, Flags::A);
    addFloat (params, "attackSimpleLimiter1Slot1", "Attack Simple L1S1", 0.001f, 5.0f, 0.02f, Flags::A);
    addFloat (params, "releaseSimpleLimiter1Slot1", "Release Simple L1S1", 1.0f, 500.0f, 40.0f, Flags::A);
    addFloat (params, "lookaheadSimpleLimiter1Slot1", "Lookahead Simple L1S1", 0.001f, 15.0f, 0.3f, Flags::A);
    addBool (params, "enabledSimpleLimiter2Slot1", "Enabled Simple L2S1", false, Flags::A);
    addFloat (params, "thresholdSimpleLimiter2Slot1", "Threshold Simple L2S1", -30.0f, 0.0f, 0.0f, Flags::A);
    addFloat (params, "kneeWidthSimpleLimiter2Slot1", "Knee Width Simple L2S1", 0.0f, 20.0f, 10.0f, Flags::A);
    addFloat (params, "attackSimpleLimiter2Slot1", "Attack Simple L2S1", 0.001f, 5.0f, 0.02f, Flags::A);
    addFloat (params, "releaseSimpleLimiter2Slot1", "Release Simple L2S1", 1.0f, 500.0f, 20.0f, Flags::A);
    addFloat (params, "lookaheadSimpleLimiter2Slot1", "Lookahead Simple L2S1", 0.001f, 15.0f, 0.68f, Flags::A);
    addFloat (params, "attackLimiter1Slot1", "Attack L1S1", 0.001f, 5.0f, 0.02f, Flags::A);
    addFloat (params, "releaseLimiter1Slot1", "Release L1S1", 1.0f, 500.0f, 20.0f, Flags::A);
    addFloat (params, "lookaheadLimiter1Slot1", "Lookahead L1S1", 0.001f, 15.0f, 0.68f, Flags::A);
    addBool (params, "maxFilterEnableLimiter1Slot1", "Max Filter L1S1", false, Flags::A);
    // Linear, so mid-travel is 10025 and the low end is squeezed together: 50 to 500 takes 450 /
    // 19950, about 2 percent of the travel.
    addFloat (params, "maxFilterCutoffLimiter1Slot1", "Max Filter Cutoff L1S1", 50.0f, 20000.0f, 10000.0f, Flags::A);
    // A continuous value, so slopes between the multiples of 6, such as 18.5, are legal.
    addFloat (params, "maxFilterSlopeLimiter1Slot1", "Max Filter Slope L1S1", 6.0f, 48.0f, 18.0f, Flags::A);
    addFloat (params, "attackLimiter2Slot1", "Attack L2S1", 0.001f, 5.0f, 0.001f, Flags::A);
    addFloat (params, "releaseLimiter2Slot1", "Release L2S1", 1.0f, 500.0f, 20.0f, Flags::A);
    addFloat (params, "lookaheadLimiter2Slot1", "Lookahead L2S1", 0.001f, 15.0f, 0.68f, Flags::A);
    addBool (params, "maxFilterEnableLimiter2Slot1", "Max Filter L2S1", false, Flags::A);
    addFloat (params, "maxFilterCutoffLimiter2Slot1", "Max Filter Cutoff L2S1", 50.0f, 20000.0f, 10000.0f, Flags::A);
    addFloat (params, "maxFilterSlopeLimiter2Slot1", "Max Filter Slope L2S1", 6.0f, 48.0f, 18.0f, Flags::A);
    addFloat (params, "standardLookaheadL1S1", "Standard Lookahead L1S1", 0.001f, 15.0f, 1.2f, Flags::A);
    addFloat (params, "standardAttackL1S1", "Standard Attack L1S1", 0.001f, 5.0f, 0.16f, Flags::A);
    // Tops out at 100, while the Simple and plain groups reach 500. Mid-travel is thus 50.5 here
    // and 250.5 there, so host positions cannot be copied between types.
    addFloat (params, "standardReleaseL1S1", "Standard Release L1S1", 1.0f, 100.0f, 9.0f, Flags::A);
    addFloat (params, "standardSmoothAmountL1S1", "Standard Smooth L1S1", 0.0f, 1.0f, 0.1f, Flags::A);
    addFloat (params, "standardAutoEnvTransL1S1", "Standard Auto Env Trans L1S1", 1.0f, 50.0f, 18.0f, Flags::A);
    addBool (params, "standardAutoEnvEnabledL1S1", "Standard Auto Attack L1S1", false, Flags::A);
    addBool (params, "standardAutoReleaseEnabledL1S1", "Standard Auto Release L1S1", false, Flags::A);
    addChoice (params, "standardAutoEnvModeL1S1", "Standard Auto Env Mode L1S1", { "PRE_IN", "POST_IN" }, 1, Flags::A);
    // Same ranges as the L1S1 group. Three defaults differ: the smooth amount is 0.5 against 0.1,
    // Auto Env Trans 10 against 18, and the mode PRE_IN against POST_IN.
    addFloat (params, "standardLookaheadL2S1", "Standard Lookahead L2S1", 0.001f, 15.0f, 1.2f, Flags::A);
    addFloat (params, "standardAttackL2S1", "Standard Attack L2S1", 0.001f, 5.0f, 0.16f, Flags::A);
    addFloat (params, "standardReleaseL2S1", "Standard Release L2S1", 1.0f, 100.0f, 9.0f, Flags::A);
    addFloat (params, "standardSmoothAmountL2S1", "Standard Smooth L2S1", 0.0f, 1.0f, 0.5f, Flags::A);
    addFloat (params, "standardAutoEnvTransL2S1", "Standard Auto Env Trans L2S1", 1.0f, 50.0f, 10.0f, Flags::A);
    addBool (params, "standardAutoEnvEnabledL2S1", "Standard Auto Attack L2S1", false, Flags::A);
    addBool (params, "standardAutoReleaseEnabledL2S1", "Standard Auto Release L2S1", false, Flags::A);
    addChoice (params, "standardAutoEnvModeL2S1", "Standard Auto Env Mode L2S1", { "PRE_IN", "POST_IN" }, 0, Flags::A);
    // The two Enhanced groups have identical ranges and defaults, so a change to one of them makes
    // the two limiters start out differently.
    addFloat (params, "enhancedLookaheadL1S1", "Enhanced Lookahead L1S1", 0.001f, 15.0f, 0.62f, Flags::A);
    addFloat (params, "enhancedAttackL1S1", "Enhanced Attack L1S1", 0.001f, 5.0f, 0.3f, Flags::A);
    addFloat (params, "enhancedReleaseL1S1", "Enhanced Release L1S1", 1.0f, 100.0f, 18.0f, Flags::A);
    // A float in steps of 0.01, although it is a size: 30.25 is legal, and a reader that needs a
    // whole count has to round. The same goes for the max filter length below.
    addFloat (params, "enhancedRunningAvgSizeL1S1", "Enhanced Running Avg L1S1", 1.0f, 256.0f, 30.0f, Flags::A);
    addFloat (params, "enhancedRunningAvgWeightL1S1", "Enhanced Running Avg Weight L1S1", 0.0f, 1.0f, 0.45f, Flags::A);
    addFloat (params, "enhancedMaxFilterLengthL1S1", "Enhanced Max Filter Length L1S1", 1.0f, 512.0f, 40.0f, Flags::A);
    addFloat (params, "enhancedMaxFilterHoldL1S1", "Enhanced Max Filter Hold L1S1", 0.0f, 10.0f, 0.3f, Flags::A);
    addFloat (params, "enhancedLookaheadL2S1", "Enhanced Lookahead L2S1", 0.001f, 15.0f, 0.62f, Flags::A);
    addFloat (params, "enhancedAttackL2S1", "Enhanced Attack L2S1", 0.001f, 5.0f, 0.3f, Flags::A);
    addFloat (params, "enhancedReleaseL2S1", "Enhanced Release L2S1", 1.0f, 100.0f, 18.0f, Flags::A);
    addFloat (params, "enhancedRunningAvgSizeL2S1", "Enhanced Running Avg L2S1", 1.0f, 256.0f, 30.0f, Flags::A);
    addFloat (params, "enhancedRunningAvgWeightL2S1", "Enhanced Running Avg Weight L2S1", 0.0f, 1.0f, 0.45f, Flags::A);
    addFloat (params, "enhancedMaxFilterLengthL2S1", "Enhanced Max Filter Length L2S1", 1.0f, 512.0f, 40.0f, Flags::A);
    addFloat (params, "enhancedMaxFilterHoldL2S1", "Enhanced Max Filter Hold L2S1", 0.0f, 10.0f, 0.3f, Flags::A);
    addBool (params, "isYsraMaxFilter", "YSRA Max Filter", false, Flags::A);
    // Integers, unlike the Enhanced sizes. Buffer length and hold are independent: 8 and 256 can
    // be set together.
    addInt (params, "ysraMaxFilterBufferLength", "YSRA Max Filter Buffer", 8, 512, 30, Flags::A);
    addInt (params, "ysraMaxFilterHoldSamples", "YSRA Max Filter Hold", 1, 256, 1, Flags::A);
    // From here to accountButton the values are closed to host automation, with
    // loudnessMeterEnabled as the exception.
    addBool (params, "buff_defense", "Buffer Defense", true, Flags::N);
    // The value is an index, so 1 means "10ms" here and "50ms" in fft_release. The time has to
    // come from the text or a matching table, not from the index itself.
    addChoice (params, "fft_attack", "FFT Attack", { "1ms", "10ms", "20ms", "30ms", "40ms", "50ms", "75ms", "100ms" }, 1, Flags::N);
    addChoice (params, "fft_release", "FFT Release", { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms", "350ms", "400ms", "450ms", "500ms" }, 1, Flags::N);
    // Each entry doubles the one before, so the size is 1024 << index: index 4 gives 16384.
    // spectrogram_fft_size has the first two entries and fits the same rule.
    addChoice (params, "fft_size", "FFT Size", { "1024", "2048", "4096", "8192", "16384" }, 0, Flags::N);
    addChoice (params, "window_type", "Window Type", { "Rectangular", "Triangular", "Hann", "Hamming", "Blackman", "Blackman-Harris", "Flat Top", "Kaiser" }, 2, Flags::N);
    // The steps are uneven, so the figure is no simple multiple of the index. The spectrogram uses
    // the same eight texts but starts at index 3, "0.3", instead of 1, "0.1".
    addChoice (params, "fft_averaging", "FFT Averaging", { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" }, 1, Flags::N);
    addFloat (params, "fft_hold", "FFT Hold", 0.0f, 1000.0f, 0.0f, Flags::N);
    addChoice (params, "spectrogram_fft_size", "Spectrogram FFT Size", { "1024", "2048" }, 0, Flags::N);
    addChoice (params, "spectrogram_window_type", "Spectrogram Window Type", { "Rectangular", "Triangular", "Hann", "Hamming", "Blackman", "Blackman-Harris", "Flat Top", "Kaiser" }, 2, Flags::N);
    addChoice (params, "spectrogram_averaging", "Spectrogram Averaging", { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" }, 3, Flags::N);
    addChoice (params, "spectrogram_release", "Spectrogram Release", { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms", "350ms", "400ms", "450ms", "500ms" }, 1, Flags::N);
    // The spacing grows from 15 to 30 and then 60, so the default index 10 is 360. A new entry in
    // the middle would change what the default and saved indexes mean.
    addChoice (params, "spectrogram_history", "Spectrogram History", { "30", "45", "60", "75", "90", "120", "150", "180", "240", "300", "360", "420", "480", "540" }, 10, Flags::N);
    addChoice (params, "spectrogram_slices", "Spectrogram Slices", { "40", "60", "80", "100", "120", "160", "200", "240", "280", "320", "360" }, 5, Flags::N);
    // 38% sits between 35% and 40% and breaks the regular spacing, so index 7 is 38% and index 8
    // is 40%. The default, index 15, is 100%.
    addChoice (params, "spectrogram_fade", "Spectrogram Fade", { "5%", "10%", "15%", "20%", "25%", "30%", "35%", "38%", "40%", "45%", "50%", "60%", "70%", "80%", "90%", "100%" }, 15, Flags::N);
    addChoice (params, "spectrogram_intensity", "Spectrogram Intensity", { "40%", "50%", "60%", "70%", "80%", "90%", "100%" }, 6, Flags::N);
    addChoice (params, "spectrogram_projection", "Spectrogram Projection", { "Classic", "True 3D" }, 1, Flags::N);
    addChoice (params, "spectrogram_placement", "Spectrogram Placement", { "Envelope Grid", "Envelope Fit", "Front Grid", "Front Anchor" }, 0, Flags::N);
    // Yaw and pitch are signed while roll runs from 0 to 360, so a quarter turn back is -90 in the
    // first two and 270 in roll.
    addFloat (params, "spectrogram_yaw", "Spectrogram Yaw", -180.0f, 180.0f, -60.0f, Flags::N);
    addFloat (params, "spectrogram_pitch", "Spectrogram Pitch", -180.0f, 180.0f, 25.0f, Flags::N);
    addFloat (params, "spectrogram_roll", "Spectrogram Roll", 0.0f, 360.0f, 0.0f, Flags::N);
    addFloat (params, "spectrogram_depth", "Spectrogram Depth", 0.0f, 540.0f, 320.0f, Flags::N);
    addFloat (params, "spectrogram_perspective", "Spectrogram Perspective", 0.5f, 2.5f, 1.15f, Flags::N);
    // The floor is -40 - 20 * index, so index 3 is -100. yAxisRange starts at -20, where the same
    // index means -80, so an index does not carry over from one to the other.
    addChoice (params, "spectrogram_db_floor", "Spectrogram dB Floor", { "-40", "-60", "-80", "-100", "-120" }, 3, Flags::N);
    addFloat (params, "polar_sample_yaw", "Polar Sample Yaw", -180.0f, 180.0f, 0.0f, Flags::N);
    addFloat (params, "polar_sample_pitch", "Polar Sample Pitch", -180.0f, 180.0f, 18.0f, Flags::N);
    addFloat (params, "polar_sample_roll", "Polar Sample Roll", 0.0f, 360.0f, 0.0f, Flags::N);
    addFloat (params, "polar_sample_perspective", "Polar Sample Perspective", 0.5f, 2.5f, 1.15f, Flags::N);
    addBool (params, "polar_sample_3d", "Polar Sample 3D", false, Flags::N);
    addFloat (params, "windowWidth", "Window Width", 760.0f, 1100.0f, 760.0f, Flags::N);
    addFloat (params, "windowHeight", "Window Height", 650.0f, 800.0f, 650.0f, Flags::N);
    // A float from 0 to 1 and not a bool, so values in between, such as 0.5, are legal.
    addFloat (params, "party_mode", "Party Mode", 0.0f, 1.0f, 1.0f, Flags::N);
    // The width is 230 + 100 * index, so the default index 1 is 330.
    addChoice (params, "controlPanelWidthIncrement", "Control Panel Width", { "230", "330", "430", "530", "630", "730" }, 1, Flags::NM);
    addChoice (params, "yAxisRange", "Y-Axis Range", { "-20", "-40", "-60", "-80", "-100" }, 4, Flags::N);
    addFloat (params, "waveform_y_range", "Waveform Y Range", 0.0f, 9.0f, 2.0f, Flags::N);
    addBool (params, "waveformInputRaw", "Waveform Input Raw", false, Flags::N);
    addBool (params, "waveformOutput", "Waveform Output", true, Flags::N);
    addBool (params, "waveformGainReduction", "Waveform Gain Reduction", true, Flags::N);
    addBool (params, "waveformON", "Waveform Graph ON", true, Flags::N);
    addBool (params, "tooltip_enabled", "Tooltip Enabled", true, Flags::N);
    addBool (params, "onboarding_completed", "Onboarding Completed", false, Flags::N);
    addBool (params, "arrow_meter", "Arrow Meter Toggle", false, Flags::N);
    addBool (params, "loudnessMeterEnabled", "Loudness Meter Enabled", false, Flags::AM);
    // Five independent bools: mid and sides start on, the other three off, and no rule here makes
    // one exclude another.
    addBool (params, "stereoButton", "Stereo Button", false, Flags::N);
    addBool (params, "leftButton", "Left Button", false, Flags::N);
    addBool (params, "rightButton", "Right Button", false, Flags::N);
    addBool (params, "midButton", "Mid Button", true, Flags::N);
    addBool (params, "sidesButton", "Sides Button", true, Flags::N);
    addBool (params, "lissajousButton", "Lissajous Button", false, Flags::N);
    addBool (params, "polarSampleButton", "Polar Sample Button", false, Flags::N);
    addBool (params, "polarLevelButton", "Polar Level Button", false, Flags::N);
    addBool (params, "spectrumButton", "Spectrum Button", false, Flags::N);
    addBool (params, "spectrogramButton", "Spectrogram Button", false, Flags::N);
    addBool (params, "waveformGraphButton", "Waveform Graph Button", false, Flags::N);
    addBool (params, "meteringWindowButton", "Metering Window Button", false, Flags::N);
    addBool (params, "loudnessWindowButton", "Loudness Window Button", false, Flags::N);
    // The ids are numbered but the names are free text, as in "TEST" or "Help Button". Saved
    // values follow the id, so a name can change without losing them, whereas a renamed id starts
    // from its default. Buttons 1, 2 and 8 start on.
    addBool (params, "nav1_button", "Nav 1 Button", true, Flags::NM);
    addBool (params, "nav2_button", "Nav 2 Button", true, Flags::NM);
    addBool (params, "nav3_button", "Nav 3 Button", false, Flags::NM);
    addBool (params, "nav4_button", "Nav 4 Button", false, Flags::NM);
    addBool (params, "nav5_button", "Nav 5 Button", false, Flags::NM);
    addBool (params, "nav6_button", "TEST", false, Flags::NM);
    addBool (params, "nav7_button", "Help Button", false, Flags::NM);
    addBool (params, "nav8_button", "Meter Button", true, Flags::NM);
    addBool (params, "right_column_open", "Right Column Open", false, Flags::NM);
    addBool (params, "graph_inspector_active", "Graph Inspector Active", false, Flags::NM);
    addBool (params, "globalNavButton", "Global Button", true, Flags::N);
    addBool (params, "pass2NavButton", "Pass 2 Button", false, Flags::NM);
    addBool (params, "autoNavButton", "Auto Button", false, Flags::NM);
    addBool (params, "safetyNavButton", "Safety Button", false, Flags::NM);
    addBool (params, "accountButton", "Account Button", false, Flags::N);
    addBool (params, "reserveTestButton", "Reserve Test Button", false, Flags::A);
    addChoice (params, "reserveStereoMode", "Reserve Stereo Mode", { "STEREO", "LEFT", "RIGHT" }, 0, Flags::A);
    addBool (params, "bgAnimationPaused", "Background Animation Paused", true, Flags::N);
    // Entries 0 to 10 are the base styles, 11 to 21 their B forms in the same order, and 22 to 26
    // styles without one. A B form is thus its base plus 11: Rings is 6, Rings B is 17. Inserting
    // a base style would break this offset and shift saved indexes.
    addChoice (params, "backgroundStyle", "Background Style", { "Orbs", "Diamonds", "Scanlines", "Starburst", "Aurora", "Matrix", "Rings", "Hexagons", "Stripes", "Bokeh", "Grain", "Orbs B", "Diamonds B", "Scanlines B", "Starburst B", "Aurora B", "Matrix B", "Rings B", "Hexagons B", "Stripes B", "Bokeh B", "Grain B", "Crossfeed", "Tessaly", "Sound Ripples", "Synth Terrain", "Vira Hearing Pulse" }, 0, Flags::N);
    addBool (params, "force_reset", "Force Reset", false, Flags::NM);
    addChoice (params, "reset_level", "Reset Level", { "None", "Minimal", "Medium", "Full" }, 1, Flags::N);
    addBool (params, "input_lock", "Input Gain Lock", false, Flags::A);
    addBool (params, "output_lock", "Output Gain Lock", false, Flags::A);
    addBool (params, "drive_lock", "Drive Lock", false, Flags::A);
    addChoice (params, "factory_drive_mode", "Factory Preset Drive", { "Baseline", "Neutral", "Personalized" }, 1, Flags::NM);
    // The id counts profiles from 0 and the name from 1, so htProfile0DriveDb is "Profile 1". The
    // range reaches down to -1, so the default 0 sits at 1 / 21, about 0.048. These two are the
    // floats that use the AM class.
    addFloat (params, "htProfile0DriveDb", "Profile 1 Drive dB", -1.0f, 20.0f, 0.0f, Flags::AM);
    addFloat (params, "htProfile1DriveDb", "Profile 2 Drive dB", -1.0f, 20.0f, 0.0f, Flags::AM);
    // Four curves start here, each of six points with a drive and a reduction. A point's drive can
    // be anything from 0 to 20, and nothing here keeps the points in rising order: point 1 can be
    // set to 18 while point 2 stays at 8. In this curve the drives start evenly spaced, 4 apart.
    addFloat (params, "ysraPass1Point0Drive", "YSRA P1 Point 0 Drive", 0.0f, 20.0f, 0.0f, Flags::A);
    addFloat (params, "ysraPass1Point0Reduction", "YSRA P1 Point 0 Reduction", -1.0f, 1.0f, 0.24f, Flags::A);
    addFloat (params, "ysraPass1Point1Drive", "YSRA P1 Point 1 Drive", 0.0f, 20.0f, 4.0f, Flags::A);
    addFloat (params, "ysraPass1Point1Reduction", "YSRA P1 Point 1 Reduction", -1.0f, 1.0f, 0.05f, Flags::A);
    addFloat (params, "ysraPass1Point2Drive", "YSRA P1 Point 2 Drive", 0.0f, 20.0f, 8.0f, Flags::A);
    addFloat (params, "ysraPass1Point2Reduction", "YSRA P1 Point 2 Reduction", -1.0f, 1.0f, 0.12f, Flags::A);
    addFloat (params, "ysraPass1Point3Drive", "YSRA P1 Point 3 Drive", 0.0f, 20.0f, 12.0f, Flags::A);
    addFloat (params, "ysraPass1Point3Reduction", "YSRA P1 Point 3 Reduction", -1.0f, 1.0f, 0.19f, Flags::A);
    addFloat (params, "ysraPass1Point4Drive", "YSRA P1 Point 4 Drive", 0.0f, 20.0f, 16.0f, Flags::A);
    addFloat (params, "ysraPass1Point4Reduction", "YSRA P1 Point 4 Reduction", -1.0f, 1.0f, 0.51f, Flags::A);
    addFloat (params, "ysraPass1Point5Drive", "YSRA P1 Point 5 Drive", 0.0f, 20.0f, 20.0f, Flags::A);
    addFloat (params, "ysraPass1Point5Reduction", "YSRA P1 Point 5 Reduction", -1.0f, 1.0f, 0.68f, Flags::A);
    // The drives start at 0, 4, 6, 11, 16 and 20, so a point's drive cannot be worked out from its
    // number and has to be read from its parameter.
    addFloat (params, "simplePoint0Drive", "Simple Point 0 Drive", 0.0f, 20.0f, 0.0f, Flags::A);
    addFloat (params, "simplePoint0Reduction", "Simple Point 0 Reduction", -1.0f, 1.0f, 0.34f, Flags::A);
    addFloat (params, "simplePoint1Drive", "Simple Point 1 Drive", 0.0f, 20.0f, 4.0f, Flags::A);
    addFloat (params, "simplePoint1Reduction", "Simple Point 1 Reduction", -1.0f, 1.0f, -0.21f, Flags::A);
    addFloat (params, "simplePoint2Drive", "Simple Point 2 Drive", 0.0f, 20.0f, 6.0f, Flags::A);
    addFloat (params, "simplePoint2Reduction", "Simple Point 2 Reduction", -1.0f, 1.0f, -0.38f, Flags::A);
    addFloat (params, "simplePoint3Drive", "Simple Point 3 Drive", 0.0f, 20.0f, 11.0f, Flags::A);
    addFloat (params, "simplePoint3Reduction", "Simple Point 3 Reduction", -1.0f, 1.0f, -0.41f, Flags::A);
    addFloat (params, "simplePoint4Drive", "Simple Point 4 Drive", 0.0f, 20.0f, 16.0f, Flags::A);
    addFloat (params, "simplePoint4Reduction", "Simple Point 4 Reduction", -1.0f, 1.0f, 0.12f, Flags::A);
    addFloat (params, "simplePoint5Drive", "Simple Point 5 Drive", 0.0f, 20.0f, 20.0f, Flags::A);
    addFloat (params, "simplePoint5Reduction", "Simple Point 5 Reduction", -1.0f, 1.0f, 0.23f, Flags::A);
    // The drives are evenly spaced again. The reduction falls from 0.78 to -0.74 at point 3 and
    // then rises to -0.3.
    addFloat (params, "standardPoint0Drive", "Standard Point 0 Drive", 0.0f, 20.0f, 0.0f, Flags::A);
    addFloat (params, "standardPoint0Reduction", "Standard Point 0 Reduction", -1.0f, 1.0f, 0.78f, Flags::A);
    addFloat (params, "standardPoint1Drive", "Standard Point 1 Drive", 0.0f, 20.0f, 4.0f, Flags::A);
    addFloat (params, "standardPoint1Reduction", "Standard Point 1 Reduction", -1.0f, 1.0f, -0.05f, Flags::A);
    addFloat (params, "standardPoint2Drive", "Standard Point 2 Drive", 0.0f, 20.0f, 8.0f, Flags::A);
    addFloat (params, "standardPoint2Reduction", "Standard Point 2 Reduction", -1.0f, 1.0f, -0.57f, Flags::A);
    addFloat (params, "standardPoint3Drive", "Standard Point 3 Drive", 0.0f, 20.0f, 12.0f, Flags::A);
    addFloat (params, "standardPoint3Reduction", "Standard Point 3 Reduction", -1.0f, 1.0f, -0.74f, Flags::A);
    addFloat (params, "standardPoint4Drive", "Standard Point 4 Drive", 0.0f, 20.0f, 16.0f, Flags::A);
    addFloat (params, "standardPoint4Reduction", "Standard Point 4 Reduction", -1.0f, 1.0f, -0.45f, Flags::A);
    addFloat (params, "standardPoint5Drive", "Standard Point 5 Drive", 0.0f, 20.0f, 20.0f, Flags::A);
    addFloat (params, "standardPoint5Reduction", "Standard Point 5 Reduction", -1.0f, 1.0f, -0.3f, Flags::A);
    // Point 4 starts at 15 and not 16, which makes the last two gaps 3 and 5.
    addFloat (params, "enhancedPoint0Drive", "Enhanced Point 0 Drive", 0.0f, 20.0f, 0.0f, Flags::A);
    addFloat (params, "enhancedPoint0Reduction", "Enhanced Point 0 Reduction", -1.0f, 1.0f, 0.98f, Flags::A);
    addFloat (params, "enhancedPoint1Drive", "Enhanced Point 1 Drive", 0.0f, 20.0f, 4.0f, Flags::A);
    addFloat (params, "enhancedPoint1Reduction", "Enhanced Point 1 Reduction", -1.0f, 1.0f, 0.24f, Flags::A);
    addFloat (params, "enhancedPoint2Drive", "Enhanced Point 2 Drive", 0.0f, 20.0f, 8.0f, Flags::A);
    addFloat (params, "enhancedPoint2Reduction", "Enhanced Point 2 Reduction", -1.0f, 1.0f, -0.05f, Flags::A);
    addFloat (params, "enhancedPoint3Drive", "Enhanced Point 3 Drive", 0.0f, 20.0f, 12.0f, Flags::A);
    addFloat (params, "enhancedPoint3Reduction", "Enhanced Point 3 Reduction", -1.0f, 1.0f, 0.02f, Flags::A);
    addFloat (params, "enhancedPoint4Drive", "Enhanced Point 4 Drive", 0.0f, 20.0f, 15.0f, Flags::A);
    addFloat (params, "enhancedPoint4Reduction", "Enhanced Point 4 Reduction", -1.0f, 1.0f, 0.29f, Flags::A);
    addFloat (params, "enhancedPoint5Drive", "Enhanced Point 5 Drive", 0.0f, 20.0f, 20.0f, Flags::A);
    addFloat (params, "enhancedPoint5Reduction", "Enhanced Point 5 Reduction", -1.0f, 1.0f, 0.43f, Flags::A);
    addCurrentLanguageParameter (params);
    // This is index 260, counted from 0, far from the other L2S1 settings. Moving it up to the
    // place of attackLimiter2Slot1, index 90, would raise the index of the parameters from 90 to
    // 259 by one, which matters to whatever finds parameters by position.
    addFloat (params, "thresholdLimiter2Slot1", "Threshold YSRA L2S1", -30.0f, 0.0f, 0.0f, Flags::A);
    addFloat (params, "standardThresholdL2S1", "Threshold Standard L2S1", -30.0f, 0.0f, 0.0f, Flags::A);
    addFloat (params, "enhancedThresholdL2S1", "Threshold Enhanced L2S1", -30.0f, 0.0f, 0.0f, Flags::A);

    // A unique_ptr cannot be copied, so the move iterators hand the parameters over to the layout;
    // params is left with null pointers and goes out of scope.
    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}
