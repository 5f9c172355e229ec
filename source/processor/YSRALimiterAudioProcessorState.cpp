#include "core/UntrustedText.h"
#include "processor/BinaryTreeCheck.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "settings/MigrationScheduling.h"

#include <set>

namespace
{
struct DatedMigration
{
    const char* revisionProperty;
    const char* revision;
};

constexpr DatedMigration splitColumnWidthMigration { "graph_layout_defaults_revision", "2026-09-30-split-column-width-600-v1" };
constexpr DatedMigration factoryDriveModeMigration { "forced_state_defaults_revision", "2026-07-03-factory-drive-mode-default-v1" };

/** The message thread, or a thread that holds its lock (a plug-in wrapper making the editor
    from the host's thread): either way the message thread cannot touch the tree meanwhile. */
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

/** Without a message manager (a host that has not started one yet) the caller is the only
    thread there is to work on the tree. */
bool messageThreadExists()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

bool needsMigration (const juce::ValueTree& state, const DatedMigration& m)
{
    return state.getProperty (m.revisionProperty).toString() != m.revision;
}
} // namespace

void YSRALimiterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;
    if (onMessageThread() || ! messageThreadExists())
    {
        applyPendingStateLoad();
        // copyState flushes every parameter into the tree and copies it under the tree's lock.
        copy = parameters.copyState();
    }
    else
    {
        // The live tree belongs to the message thread: start from its published copy (or the
        // load waiting there) and take the values from the parameters themselves.
        {
            const std::lock_guard<std::mutex> lock (stateExchangeLock);
            copy = publishedState.createCopy();
        }
        writeParameterValuesInto (copy);
    }

    if (! (bool) copy.getProperty ("persist_device_selection", false))
    {
        copy.removeProperty ("selected_device_uuid", nullptr);
        copy.removeProperty ("selected_device_name", nullptr);
    }

    juce::XmlElement root (stateRootTag);
    if (auto xml = copy.createXml())
        root.addChildElement (xml.release());

    copyXmlToBinary (root, destData);
}

namespace
{
constexpr uint32_t binaryXmlMagic = 0x21324356;

/** The XML document of a binary-XML block, or null when the block is not one or its text
        is not a complete, well-formed document (a truncated block must not half-load). */
std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    // A length beyond the block reads what is there; the text must still be one whole
    // document, since the lenient parser takes a cut-off start tag for an element.
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (length, sizeInBytes - 8));
    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    // The parser recurses once per level: a deep block would take the host down with it.
    std::unique_ptr<juce::XmlElement> xml;
    if (const auto parse = UntrustedText::parseXml (text, xml); parse.failed())
    {
        juce::Logger::writeToLog ("Korvane Limiter: state block refused, " + parse.getErrorMessage());
        return {};
    }
    return xml;
}

/** A tree in the framework's binary form, accepted only when the bytes are exactly one
        complete, well-formed tree. */
juce::ValueTree parseBinaryTree (const void* data, int sizeInBytes)
{
    if (! isWellFormedBinaryTree (data, (size_t) sizeInBytes))
        return {};
    return juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
}
} // namespace

juce::ValueTree YSRALimiterAudioProcessor::parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    if (auto xml = parseBinaryXml (data, sizeInBytes))
    {
        if (xml->hasTagName (stateRootTag))
        {
            if (auto* tree = xml->getChildByName (parametersTreeType))
                return juce::ValueTree::fromXml (*tree);
            return {};
        }

        // A bare parameter tree is accepted too; any other document is not ours.
        if (xml->hasTagName (parametersTreeType))
            return juce::ValueTree::fromXml (*xml);
        return {};
    }

    auto tree = parseBinaryTree (data, sizeInBytes);
    return tree.hasType (parametersTreeType) ? tree : juce::ValueTree();
}

bool YSRALimiterAudioProcessor::isLoadableStateBlock (const void* data, int sizeInBytes)
{
    return parseStateBlock (data, sizeInBytes).isValid();
}

void YSRALimiterAudioProcessor::sanitiseLoadedTree (juce::ValueTree& tree) const
{
    // Values from a project file are untrusted: anything non-finite falls back to the
    // parameter's default and everything is held to its range, before the tree goes live.
    std::set<juce::String> given;
    for (auto child : tree)
    {
        if (! child.hasType ("PARAM"))
            continue;

        auto* param = parameters.getParameter (child.getProperty ("id").toString());
        if (param == nullptr)
            continue;

        const auto& range = param->getNormalisableRange();
        const auto defaultValue = range.convertFrom0to1 (param->getDefaultValue());
        auto value = child.hasProperty ("value") ? (float) (double) child.getProperty ("value") : defaultValue;
        if (! std::isfinite (value))
            value = defaultValue;

        child.setProperty ("value", range.snapToLegalValue (juce::jlimit (range.start, range.end, value)), nullptr);
        given.insert (param->getParameterID());
    }

    // A parameter the block leaves out (one newer than the block) starts at its default, as the
    // framework does when it installs such a tree; stated in the tree, a load on the host's
    // thread, which sets the parameters from the tree, does the same.
    for (auto* param : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr || given.count (ranged->getParameterID()) > 0)
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->getParameterID(), nullptr);
        child.setProperty ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        tree.appendChild (child, nullptr);
    }
}

void YSRALimiterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Any thread may parse and bring the block up to date: the tree is nobody else's yet.
    auto tree = parseStateBlock (data, sizeInBytes);
    if (! tree.isValid())
        return; // a broken or foreign block changes nothing

    sanitiseLoadedTree (tree);
    migrateLoadedTree (tree);

    if (onMessageThread() || ! messageThreadExists())
    {
        {
            // This load supersedes one still waiting from another thread.
            const std::lock_guard<std::mutex> lock (stateExchangeLock);
            pendingLoadedState = {};
            stateLoadPending.store (false);
        }
        installLoadedState (tree);
        return;
    }

    // A host reads back at once: the parameters take their values now through their own
    // setters, and the message thread's poll installs the tree with all that follows it.
    {
        ProductStateHistory::ScopedSuppress suppress (productStateHistory);
        setParametersFromTree (tree);
    }
    requestEngineSettle();
    if (const auto rate = preparedSampleRate.load(); rate > 0.0)
        publishLatency (computeLatencyForRate (rate));

    const std::lock_guard<std::mutex> lock (stateExchangeLock);
    pendingLoadedState = tree;
    publishedState = tree;
    stateLoadPending.store (true);
}

void YSRALimiterAudioProcessor::applyPendingStateLoad()
{
    if (! stateLoadPending.load() || ! onMessageThread())
        return;

    juce::ValueTree tree;
    {
        // Taken before it is installed, so that what the install calls finds nothing waiting;
        // off-thread saves go on reading it as published until the live tree replaces it.
        const std::lock_guard<std::mutex> lock (stateExchangeLock);
        tree = pendingLoadedState.createCopy();
        pendingLoadedState = {};
        stateLoadPending.store (false);
    }
    if (! tree.isValid())
        return;

    // The parameters hold the loaded values and whatever the host changed since. The engine
    // settled on them when the host loaded the block and has played them since: settling again
    // would clear its delay lines mid-play. A host thread may go on changing them (or load
    // again) while this runs: what it sets after they are read here must outlast the swap.
    const auto readFromParameters = hostWriteCount.load();
    writeParameterValuesInto (tree);
    installLoadedState (tree, false, &readFromParameters);
}

void YSRALimiterAudioProcessor::installLoadedState (const juce::ValueTree& tree, bool settleEngine, const uint64_t* keepHostWritesAfter)
{
    // Nothing this load changes is a user action.
    ProductStateHistory::ScopedSuppress suppress (productStateHistory);
    pendingHistoryLabel = {};
    cancelPendingUpdate();

    replaceStateKeepingHostWrites (tree, keepHostWritesAfter);
    Migration::postAutomaticMigrations (migrations, aliveToken);
    resyncAfterStateChange (settleEngine);
    restartHistoryAfterLoad();
    applyPendingLatency();
    publishState();
    // The loaded tree carries its own graph layouts: open panels must not write their old
    // tiles back over them with their next edit.
    graphLayoutBroadcaster.sendChangeMessage();
}

void YSRALimiterAudioProcessor::replaceStateKeepingHostWrites (const juce::ValueTree& tree, const uint64_t* keepHostWritesAfter)
{
    if (keepHostWritesAfter == nullptr)
    {
        parameters.replaceState (tree);
        return;
    }

    // The swap sets each parameter whose tree value differs from its own. The tree took them
    // all moments ago, so each one it sets is one a host changed since: its last write stands.
    swapWrittenParameters.clear();
    trackingSwapWrites = true;
    parameters.replaceState (tree);
    trackingSwapWrites = false;

    const auto& params = juce::AudioProcessor::getParameters();
    for (const auto index : swapWrittenParameters)
    {
        const auto& write = hostWrites[(size_t) index];
        auto stamp = write.stamp.load();
        // A host writing again meanwhile is taken too; one that never stops wins anyway.
        for (int tries = 0; tries < 4 && stamp > *keepHostWritesAfter; ++tries)
        {
            const auto value = write.value.load();
            if (params[index]->getValue() != value)
                params[index]->setValueNotifyingHost (value);
            const auto now = write.stamp.load();
            if (now == stamp)
                break;
            stamp = now;
        }
    }
    swapWrittenParameters.clear();
}

void YSRALimiterAudioProcessor::publishState()
{
    if (! onMessageThread() && messageThreadExists())
        return;

    publishedStateStale.store (false);
    auto copy = parameters.state.createCopy();
    const std::lock_guard<std::mutex> lock (stateExchangeLock);
    // A load waiting for the message thread is newer than the live tree.
    if (! pendingLoadedState.isValid())
        publishedState = copy;
}

void YSRALimiterAudioProcessor::setParametersFromTree (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
    {
        if (! child.hasType ("PARAM") || ! child.hasProperty ("value"))
            continue;

        if (auto* param = parameters.getParameter (child.getProperty ("id").toString()))
        {
            const auto normalised = param->convertTo0to1 ((float) (double) child.getProperty ("value"));
            if (param->getValue() != normalised)
                param->setValueNotifyingHost (normalised);
        }
    }
}

void YSRALimiterAudioProcessor::writeParameterValuesInto (juce::ValueTree& tree) const
{
    std::set<juce::String> written;
    for (auto child : tree)
    {
        if (! child.hasType ("PARAM"))
            continue;

        const auto id = child.getProperty ("id").toString();
        if (auto* param = parameters.getParameter (id))
        {
            child.setProperty ("value", currentPlainValue (*param), nullptr);
            written.insert (id);
        }
    }

    // As the live tree does, the copy holds every parameter, also those the block left out.
    for (auto* param : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr || written.count (ranged->getParameterID()) > 0)
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->getParameterID(), nullptr);
        child.setProperty ("value", currentPlainValue (*ranged), nullptr);
        tree.appendChild (child, nullptr);
    }
}

void YSRALimiterAudioProcessor::restartHistoryAfterLoad()
{
    reattachStateTreeListener();
    productStateHistory.resetTo (captureProductState ("Loaded state"));
    fillActiveProductStateSlot ("Loaded state");
    notifyProductStateListeners();
}

void YSRALimiterAudioProcessor::resyncAfterStateChange (bool settleEngine)
{
    if (settleEngine)
        requestEngineSettle();
    // The engine reads only its settings record: every value of the new state goes there.
    redispatchAllParameters();

    if (const auto rate = preparedSampleRate.load(); rate > 0.0)
        publishLatency (computeLatencyForRate (rate));
}

void YSRALimiterAudioProcessor::migrateLoadedTree (juce::ValueTree& tree) const
{
    if (needsMigration (tree, splitColumnWidthMigration))
    {
        tree.setProperty ("ui_editor_right_column_width", 600, nullptr);
        tree.setProperty (splitColumnWidthMigration.revisionProperty, splitColumnWidthMigration.revision, nullptr);
    }

    if (needsMigration (tree, factoryDriveModeMigration))
    {
        if (auto* mode = parameters.getParameter ("factory_drive_mode"))
        {
            auto child = tree.getChildWithProperty ("id", "factory_drive_mode");
            if (! child.isValid())
            {
                child = juce::ValueTree ("PARAM");
                child.setProperty ("id", "factory_drive_mode", nullptr);
                tree.appendChild (child, nullptr);
            }
            child.setProperty ("value", mode->convertFrom0to1 (mode->getDefaultValue()), nullptr);
        }

        tree.setProperty (factoryDriveModeMigration.revisionProperty, factoryDriveModeMigration.revision, nullptr);
    }
}
