#include "processor/YSRALimiterAudioProcessor.h"

namespace
{
float readPlain (const juce::AudioProcessorValueTreeState& tree, const char* id)
{
    if (auto* value = tree.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids) noexcept
{
    for (const auto* candidate : ids)
        if (id == candidate)
            return true;
    return false;
}
} // namespace

const juce::StringArray& YSRALimiterAudioProcessor::getListenedParameterIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (const auto& field : EngineSettings::getFieldInfos())
            list.add (field.id);

        // View and window parameters without a settings field: a change only asks for a
        // stage configuration.
        for (const auto* id : { "fft_size", "window_type", "fft_averaging", "fft_attack", "fft_release", "fft_hold",
                 "yAxisRange", "spectrogram_fft_size", "spectrogram_window_type", "spectrogram_averaging",
                 "spectrogram_release", "spectrogram_projection", "spectrogram_placement", "spectrogram_roll",
                 "spectrogram_perspective", "spectrogram_db_floor", "windowWidth", "windowHeight", "party_mode",
                 "stereoButton", "leftButton", "rightButton", "midButton", "sidesButton", "spectrogramButton",
                 "waveformGraphButton", "meteringWindowButton", "loudnessWindowButton" })
            list.add (id);
        return list;
    }();
    return ids;
}

float YSRALimiterAudioProcessor::currentPlainValue (const juce::RangedAudioParameter& parameter)
{
    if (auto* f = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
        return f->get();
    return parameter.convertFrom0to1 (parameter.getValue());
}

void YSRALimiterAudioProcessor::pushInitialParameterValue (const juce::String& parameterID)
{
    if (auto* parameter = parameters.getParameter (parameterID))
        parameterUpdateManager.handleParameterChange (parameterID, currentPlainValue (*parameter));
}

void YSRALimiterAudioProcessor::redispatchAllParameters()
{
    for (auto* p : juce::AudioProcessor::getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameterUpdateManager.handleParameterChange (ranged->getParameterID(), currentPlainValue (*ranged));
}

void YSRALimiterAudioProcessor::installCurveRefits()
{
    auto refit = [this] (int type)
    { engine.refitDriveReductionCurve (type, parameterUpdateManager.liveSettings); };

    parameterUpdateManager.setYsraPass1RefitCallback ([refit]
        { refit (0); });
    parameterUpdateManager.setSimpleRefitCallback ([refit]
        { refit (1); });
    parameterUpdateManager.setStandardRefitCallback ([refit]
        { refit (2); });
    parameterUpdateManager.setEnhancedRefitCallback ([refit]
        { refit (3); });
}

void YSRALimiterAudioProcessor::raiseResetRequest (int level, bool keepSafetyState, const EngineSettings& settings) noexcept
{
    resetRequest.raise (level, keepSafetyState);
    if (level >= Medium && settings.inputLevelingEnabled.load())
        inputLevelingResetRequested.exchange (true);
}

// Runs on whichever thread changed the parameter (the audio thread for host automation), so
// it only stores values and raises requests; the engine carries them out in its next block.
void YSRALimiterAudioProcessor::parameterChanged (const juce::String& id, float value)
{
    parameterUpdateManager.handleParameterChange (id, value);

    if (clearingForceReset.load() && id == "force_reset")
        return;

    if (isOneOf (id, { "adaptTargetPercent", "adaptAccelThreshold", "adaptGrEngagementDb", "adaptGrEngagementEvals",
                         "adaptVelocityFloor", "adaptWeightA1Momentary", "adaptWeightBRms", "adaptWeightBMomentary",
                         "adaptWeightCRms", "adaptWeightCMomentary" }))
        adaptiveEvaluationRequested.store (true);

    EngineSettings local;
    parameterUpdateManager.liveSettings.copyTo (local);
    const auto level = (int) readPlain (parameters, "reset_level");
    noteEngineParameterChange (id, value, local);

    if (id == "typeLimiter1Slot1" || id == "typeLimiter2Slot1")
    {
        if (id == "typeLimiter1Slot1")
        {
            engine.crossoverResetPending.store (true);
            // The reset must not silence the new type's lookahead, and the host hears of its
            // latency before the next block when the change comes from the message thread.
            limiterChain.requestTypeSwitchCarry();
            if (const auto rate = preparedSampleRate.load(); rate > 0.0)
            {
                targetLatencySamples.store (computeLatencyForRate (rate));
                applyPendingLatency();
            }
        }
        raiseResetRequest (level, true, local);
    }
    else if (id == "tone")
    {
        engine.crossoverResetPending.store (true);
        engine.raiseCrossoverChangeFlags();
        raiseResetRequest (level, true, local);
    }
    else if (id == "lookaheadSimpleLimiter1Slot1")
    {
        const auto samples = value * (float) preparedSampleRate.load() / 1000.0f + 0.5f;
        engine.simpleLookaheadSamples.store (samples >= 1.0f && samples < 2.0e9f ? (int) samples : 1);
    }
    else if (id == "force_reset")
    {
        if (value > 0.5f)
        {
            raiseResetRequest (level, false, local);

            // Back to 0 through the notifying setter: a bare setValue would leave the tree, the
            // saved state and the attached button at 1. The change it sends back here is
            // recognised below and does nothing more.
            if (auto* param = parameters.getParameter ("force_reset"))
            {
                clearingForceReset.store (true);
                param->setValueNotifyingHost (0.0f);
                clearingForceReset.store (false);
            }
            return;
        }
    }
    else if (id == "ysraMaxFilterBufferLength" || id == "ysraMaxFilterHoldSamples")
    {
        // The peak holds belong to the audio thread: they are reset at its next block.
        engine.requestPeakHoldReset();
    }
    else if (id == "inputLevelingEnabled")
    {
        if (value > 0.5f && readPlain (parameters, "inputLevelingEnabled") > 0.5f)
            adaptiveRestartRequested.exchange (true);
        else if (value <= 0.5f)
            requestAdaptiveGainReset(); // the shadows belong to the audio thread
    }

    engine.stageConfigPending.exchange (true);
}
