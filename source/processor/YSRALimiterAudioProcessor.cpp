#include "processor/YSRALimiterAudioProcessor.h"

#include "account/SharedDispatchers.h"
#include "account/TokenDataFile.h"
#include "settings/MigrationRegistration.h"
#include "settings/MigrationScheduling.h"
#include "ui/foundation/LanguageParameterFollower.h"
#include "ui/foundation/LocaleManager.h"

YSRALimiterAudioProcessor::YSRALimiterAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, juce::Identifier (parametersTreeType), createParameterLayout())
{
    SharedDispatchers::instance().acquire();

    createShadowProcessors();
    for (auto& a : ownAnalysers)
        a.reset();
    startAdaptiveEvaluationThread();

    nowPlaying.onMetadataChanged = [this] (const NowPlayingInfo::Metadata& m)
    { onNowPlayingChanged (m); };

    setInitialStateProperties();

    for (const auto& id : getListenedParameterIds())
        parameters.addParameterListener (id, this);

    for (const auto* id : { "outputBlockSize", "outputOverlap", "softSafetyAlgorithm", "softSafetyPeakSmootherMVP2",
             "softSafetyRmsSmootherMVP2", "softSafetyLimiterReleaseMVP2", "softSafetyReferenceMode", "softSafetyDeadband",
             "softSafetyHoldMs", "softSafetyLookaheadMs", "softSafetyCrestBias", "softSafetyExploitAmount",
             "factory_drive_mode", "htProfile0DriveDb", "htProfile1DriveDb", "thresholdLimiter2Slot1",
             "standardThresholdL2S1", "enhancedThresholdL2S1" })
        pushInitialParameterValue (id);

    // Until the first block, the time without audio counts from when the instance was made,
    // not from when the machine started.
    blockFigures.lastBlockTimeMs.store (juce::Time::getMillisecondCounter());

    createVisualizationHub();
    attachFeeds();

    engine.initCurveDefaults();
    installCurveRefits();

    numHostWrites = juce::AudioProcessor::getParameters().size();
    hostWrites = std::make_unique<HostWrite[]> ((size_t) numHostWrites);
    attachGestureListener();
    attachStateTreeListener();

    productStateHistory.resetTo (captureProductState ("Initial"));
    fillActiveProductStateSlot ("Initial");

    registerMigrations();

    languageFollower = std::make_unique<LanguageParameterFollower> (parameters, LocaleManager::getInstance());
    // Published here on whatever thread constructs: no other thread can reach the tree yet, and
    // a host saving on its own thread before the message thread runs must not find it empty.
    publishedState = parameters.state.createCopy();

    messageThreadPoll = std::make_unique<MessageThreadPoll> ([this]
        { pollMessageThreadRequests(); },
        10);
}

YSRALimiterAudioProcessor::~YSRALimiterAudioProcessor()
{
    aliveToken->store (false);
    messageThreadPoll.reset();
    joinTestToneThread();
    languageFollower.reset();
    detachGestureListener();
    detachStateTreeListener();
    cancelPendingUpdate();

    closeAllGraphWindows();

    nowPlaying.onMetadataChanged = nullptr;
    destroyShadowProcessors();
    SharedDispatchers::instance().release();

    // The members then go down in reverse: loudness meters, analysis workers (each joining its
    // thread), then the hub, which joins its own threads before the rings they read go.
    detachFeeds();
}

void YSRALimiterAudioProcessor::registerMigrations()
{
    Migration::Context context;
    context.productName = "Korvane Limiter";
    context.isSignedIn = []
    { return hasUnexpiredStoredToken(); };
    context.requestSignIn = [this]
    {
        if (onSignInRequested)
            onSignInRequested();
    };
    // Cloud sync without a completion has no effect in this product, so no hook is given.
    context.notifyPresetsChanged = [this]
    { presetBroadcaster.sendChangeMessage(); };
    context.isDesktopHost = true;

    Migration::registerAllMigrations (migrations, context);
    Migration::runAutomaticMigrationsOnMessageThread (migrations, aliveToken);
}

void YSRALimiterAudioProcessor::setInitialStateProperties()
{
    auto state = parameters.state;
    state.setProperty ("profile_sync_last_attempt_ms", (juce::int64) 0, nullptr);
    state.setProperty ("profile_sync_last_success_ms", (juce::int64) 0, nullptr);
    state.setProperty ("profile_sync_last_error", juce::String(), nullptr);
    state.setProperty ("cloud_sync_mode", true, nullptr);
    state.setProperty ("mood_macro_override", 1, nullptr);
    state.setProperty ("graph_layout_defaults_revision", "2026-09-30-split-column-width-600-v1", nullptr);
    state.setProperty ("background_default_revision", "2026-10-default-background-v1", nullptr);
    state.setProperty ("theme_auto_mode", 0, nullptr);
    state.setProperty ("aiAgentMode", 0, nullptr);
    state.setProperty ("player_playlist_index", -1, nullptr);
    state.setProperty ("player_position_seconds", 0.0, nullptr);
    state.setProperty ("player_selected_index", -1, nullptr);
    state.setProperty ("player_panel_collapsed", true, nullptr);
    state.setProperty ("player_expanded", false, nullptr);

    // A new instance already holds the current defaults. Without this mark its first saved
    // state would be "migrated" on reload and lose the user's factory drive mode.
    state.setProperty ("forced_state_defaults_revision", "2026-07-03-factory-drive-mode-default-v1", nullptr);
}

//==============================================================================
const juce::String YSRALimiterAudioProcessor::getName() const { return "Korvane Limiter"; }
double YSRALimiterAudioProcessor::getTailLengthSeconds() const { return 0.02; }
bool YSRALimiterAudioProcessor::acceptsMidi() const { return false; }
bool YSRALimiterAudioProcessor::producesMidi() const { return false; }
bool YSRALimiterAudioProcessor::isMidiEffect() const { return false; }

bool YSRALimiterAudioProcessor::hasEditor() const { return true; }

int YSRALimiterAudioProcessor::getNumPrograms() { return 1; }
int YSRALimiterAudioProcessor::getCurrentProgram() { return 0; }
void YSRALimiterAudioProcessor::setCurrentProgram (int) {}
const juce::String YSRALimiterAudioProcessor::getProgramName (int) { return {}; }
void YSRALimiterAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void YSRALimiterAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread too: atomics only off the message thread.
    if (! juce::isPositiveAndBelow (parameterIndex, numHostWrites))
        return;

    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        if (trackingSwapWrites)
            swapWrittenParameters.push_back (parameterIndex);
        return;
    }

    // The framework's own listener, which a swap of the tree compares with, was added first and
    // so hears of the change after this one: a host write that a swap sees is recorded already.
    auto& write = hostWrites[(size_t) parameterIndex];
    write.value.store (newValue);
    write.stamp.store (hostWriteCount.fetch_add (1) + 1);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new YSRALimiterAudioProcessor();
}
