/*
 * Turns parameter gestures and property changes in the state tree into labelled history entries,
 * and provides status text, parameter setters, a factory reset and track-change handling. The
 * listener callbacks queue a label and leave the recording to handleAsyncUpdate, so a burst of
 * changes becomes one entry. The tree listener sits on observedStateTree and has to be moved when
 * parameters.state is replaced. Status and track text are guarded by spin locks.
 */
#include "processor/YSRALimiterAudioProcessor.h"

#include "core/DataFolders.h"
#include "processor/ParameterNameTables.h"

#include <algorithm>
#include <set>

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void setNormalisedAsGesture (juce::RangedAudioParameter& param, float normalised)
{
    // The begin and end pair lets the host see one complete edit. With the gesture listener
    // attached, the end call also reaches parameterGestureChanged, which queues a history label
    // unless suppressed.
    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
}
} // namespace

//==============================================================================
// Change tracking

bool YSRALimiterAudioProcessor::isTrackedStateProperty (const juce::ValueTree& tree, const juce::Identifier& property) const
{
    // The listener also hears changes in child trees; comparing with the root keeps PARAM nodes
    // and other children out of the history.
    if (! stateTreeListenerAttached || tree != observedStateTree)
        return false;

    // A name added here needs a label in historyLabelForProperty too, because an empty label
    // records nothing.
    static const std::set<juce::String> tracked {
        "macro_router_state",
        "currentPresetName",
        "currentPresetCategory",
        "currentPresetFilePath",
        "selectedPresetCategory",
        "persist_device_selection",
        "force_volume_slider",
        "selected_device_uuid",
        "selected_device_name",
        "cloud_sync_mode",
        "aiAgentMode",
    };

    const auto name = property.toString();
    return name.startsWith ("macro_display_name_") || tracked.count (name) > 0;
}

juce::String YSRALimiterAudioProcessor::historyLabelForProperty (const juce::ValueTree&, const juce::Identifier& property)
{
    const auto name = property.toString();

    if (name == "macro_router_state" || name.startsWith ("macro_display_name_"))
        return "Macro routing";
    // handleAsyncUpdate compares against this exact label to decide whether to mark the preset
    // dirty, so both must change together.
    if (name == "currentPresetName" || name == "currentPresetCategory" || name == "currentPresetFilePath"
        || name == "selectedPresetCategory")
        return "Preset tracking";
    if (name == "persist_device_selection" || name == "force_volume_slider" || name == "selected_device_uuid"
        || name == "selected_device_name")
        return "Device preference";
    if (name == "cloud_sync_mode")
        return "Cloud sync preference";
    if (name == "aiAgentMode")
        return "AI mode";
    return {};
}

void YSRALimiterAudioProcessor::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Only the end of a gesture counts, so a whole drag gives one label instead of one per value.
    if (gestureIsStarting || productStateHistory.isSuppressed() || ! onMessageThread())
        return;

    const auto& params = juce::AudioProcessor::getParameters();
    const auto label = juce::isPositiveAndBelow (parameterIndex, params.size())
                           ? params[parameterIndex]->getName (64)
                           : juce::String ("Parameter edit");

    // The parameter's listener lock is held here. Capturing now would take the tree's lock
    // inside it, the opposite order to a host's state load, which can deadlock; the capture
    // (and the dirty mark) follow from the asynchronous update instead.
    queueHistoryLabel (label);
}

void YSRALimiterAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! onMessageThread())
        return;

    // Saves off the message thread take the parameters' values from the parameters.
    if (! (tree.hasType ("PARAM") && property == juce::Identifier ("value")))
        publishedStateStale.store (true);

    applyPendingLatency();

    // Checked after the stale mark, since a suppressed or untracked change still outdates the
    // published state.
    if (productStateHistory.isSuppressed() || ! isTrackedStateProperty (tree, property))
        return;

    if (property == juce::Identifier ("currentPresetName"))
    {
        const auto name = tree.getProperty (property).toString().trim();
        if (name.isNotEmpty())
        {
            // The category is read as it stands when the name changes, so it has to be written
            // first. Category Vocal and name Warm give "Loaded Vocal - Warm"; without a category
            // the text is "Loaded preset - Warm".
            const auto category = tree.getProperty ("currentPresetCategory").toString().trim();
            setStatusText (category.isNotEmpty() ? "Loaded " + category + " - " + name : "Loaded preset - " + name);
        }
    }

    queueHistoryLabel (historyLabelForProperty (tree, property));
}

void YSRALimiterAudioProcessor::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    publishedStateStale.store (true);
}

void YSRALimiterAudioProcessor::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    publishedStateStale.store (true);
}

void YSRALimiterAudioProcessor::queueHistoryLabel (const juce::String& label)
{
    if (productStateHistory.isSuppressed() || ! onMessageThread())
        return;

    // The first label of a burst names the entry.
    if (pendingHistoryLabel.isEmpty())
        pendingHistoryLabel = label;
    triggerAsyncUpdate();
}

void YSRALimiterAudioProcessor::handleAsyncUpdate()
{
    // The exchange reads and clears in one step, so a request raised afterwards is kept for the
    // next update.
    if (latencyChangePending.exchange (false))
        applyPendingLatency();

    // Taken and cleared before recording, so a label queued during the work below starts a new
    // burst. A label that arrives here while history is suppressed is dropped.
    const auto label = pendingHistoryLabel;
    pendingHistoryLabel = {};

    if (label.isNotEmpty() && ! productStateHistory.isSuppressed())
    {
        // The mark is written before the capture, so the snapshot contains it. currentPresetDirty
        // is not a tracked property, so this write queues no further entry.
        if (label != "Preset tracking")
            parameters.state.setProperty ("currentPresetDirty", true, nullptr);
        recordProductStateAction (label);
    }
}

void YSRALimiterAudioProcessor::attachStateTreeListener()
{
    if (stateTreeListenerAttached)
        return;

    // ValueTree listeners belong to the handle they were added to, so a member handle is kept for
    // the later removal; replacing parameters.state does not redirect it.
    observedStateTree = parameters.state;
    observedStateTree.addListener (this);
    stateTreeListenerAttached = true;
    publishedStateStale.store (true);
}

void YSRALimiterAudioProcessor::detachStateTreeListener()
{
    if (! stateTreeListenerAttached)
        return;

    // Removed before the handle is cleared, as reassigning it with a listener attached would
    // trigger a redirect callback.
    observedStateTree.removeListener (this);
    observedStateTree = {};
    stateTreeListenerAttached = false;
}

void YSRALimiterAudioProcessor::reattachStateTreeListener()
{
    detachStateTreeListener();
    attachStateTreeListener();
}

void YSRALimiterAudioProcessor::attachGestureListener()
{
    if (gestureListenerAttached)
        return;

    for (auto* param : juce::AudioProcessor::getParameters())
        param->addListener (this);
    gestureListenerAttached = true;
}

void YSRALimiterAudioProcessor::detachGestureListener()
{
    if (! gestureListenerAttached)
        return;

    for (auto* param : juce::AudioProcessor::getParameters())
        param->removeListener (this);
    gestureListenerAttached = false;
}

//==============================================================================
// Services

void YSRALimiterAudioProcessor::setStatusText (const juce::String& text)
{
    {
        // The lock ends with this block, so the broadcast runs outside it; unchanged text returns
        // without a message.
        const juce::SpinLock::ScopedLockType lock (statusTextLock);
        if (statusText == text)
            return;
        statusText = text;
    }
    statusBroadcaster.sendChangeMessage();
}

juce::String YSRALimiterAudioProcessor::getStatusText() const
{
    const juce::SpinLock::ScopedLockType lock (statusTextLock);
    return statusText;
}

void YSRALimiterAudioProcessor::setParameterPlain (const juce::String& parameterId, float plainValue)
{
    if (auto* param = parameters.getParameter (parameterId))
    {
        const auto& range = param->getNormalisableRange();
        // Clamps, snaps to the step, then normalises. On a linear 0 to 10 range with step 0.5,
        // 12.3 becomes 10 and then 1.0, while 3.3 becomes 3.5 and then 0.35.
        setNormalisedAsGesture (*param, range.convertTo0to1 (range.snapToLegalValue (juce::jlimit (range.start, range.end, plainValue))));
    }
}

void YSRALimiterAudioProcessor::resetParameterToDefault (const juce::String& parameterId)
{
    // getDefaultValue is already normalised, so no range conversion is needed.
    if (auto* param = parameters.getParameter (parameterId))
        setNormalisedAsGesture (*param, param->getDefaultValue());
}

void YSRALimiterAudioProcessor::restoreFactoryDefaults()
{
    applyPendingStateLoad();
    std::vector<juce::String> ids;
    std::set<juce::String> seen;
    auto addId = [&] (const juce::String& id)
    {
        // Keeps first-seen order and drops repeats, so an id present in several lists is reset
        // once.
        if (seen.insert (id).second)
            ids.push_back (id);
    };

    for (const auto& id : ParameterNameTables::fullStateIds)
        addId (id);
    for (const auto& id : ParameterNameTables::adaptiveInputIds)
        addId (id);
    for (auto* id : { "bypass", "limiter_bypass", "attackReleaseScaleNew", "loudnessMeterEnabled" })
        addId (id);

    {
        // Each reset is a full gesture; without suppression each could queue its own history
        // label.
        ProductStateHistory::ScopedSuppress suppress (productStateHistory);
        for (const auto& id : ids)
            if (auto* param = parameters.getParameter (id))
                setNormalisedAsGesture (*param, param->getDefaultValue());
    }

    auto state = parameters.state;
    state.setProperty ("currentPresetName", juce::String(), nullptr);
    state.setProperty ("currentPresetCategory", juce::String(), nullptr);
    state.removeProperty ("currentPresetFilePath", nullptr);
    state.setProperty ("currentPresetDirty", false, nullptr);

    clearStoredGraphLayouts (state);
    presetBroadcaster.sendChangeMessage();
    graphLayoutBroadcaster.sendChangeMessage();

    resyncAfterStateChange();

    {
        EngineSettings settings;
        parameterUpdateManager.liveSettings.copyTo (settings);
        raiseResetRequest (Full, false, settings);
    }

    // Recorded after the parameters, preset fields and graph layouts are reset, so the snapshot
    // holds the finished state.
    recordProductStateAction ("Factory defaults");
    setStatusText ("Factory defaults restored");
}

juce::String YSRALimiterAudioProcessor::getNowPlayingText() const
{
    return nowPlayingTextOf (nowPlaying.getMetadata());
}

juce::String YSRALimiterAudioProcessor::nowPlayingTextOf (const NowPlayingInfo::Metadata& metadata)
{
    const auto title = metadata.title.trim();
    const auto artist = metadata.artist.trim();

    // Artist A and title B give "A - B"; with one missing the other stands alone, and with both
    // blank the result is empty.
    if (title.isNotEmpty() && artist.isNotEmpty())
        return artist + " - " + title;
    return title.isNotEmpty() ? title : artist;
}

void YSRALimiterAudioProcessor::onNowPlayingChanged (const NowPlayingInfo::Metadata& metadata)
{
    const auto title = metadata.title.trim();
    const auto artist = metadata.artist.trim();

    bool changed = false;
    {
        const juce::SpinLock::ScopedLockType lock (nowPlayingTextLock);
        changed = (title.isNotEmpty() || artist.isNotEmpty())
                  && (title != lastNowPlayingTitle || artist != lastNowPlayingArtist);
        // Stored even when blank, so the same track returning after a blank update counts as
        // changed again.
        lastNowPlayingTitle = title;
        lastNowPlayingArtist = artist;
    }

    // A new track restarts the adaptive input leveling, which learns per track.
    if (changed)
        if (auto* leveling = parameters.getRawParameterValue ("inputLevelingEnabled"); leveling != nullptr && leveling->load() > 0.5f)
            adaptiveRestartRequested.store (true);
}
