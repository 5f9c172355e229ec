#include "core/UntrustedText.h"
#include "processor/BinaryTreeCheck.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "settings/MigrationScheduling.h"

namespace
{
struct DatedMigration
{
    const char* revisionProperty;
    const char* revision;
};

constexpr DatedMigration splitColumnWidthMigration { "graph_layout_defaults_revision", "2026-09-30-split-column-width-600-v1" };
constexpr DatedMigration factoryDriveModeMigration { "forced_state_defaults_revision", "2026-07-03-factory-drive-mode-default-v1" };

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool needsMigration (const juce::ValueTree& state, const DatedMigration& m)
{
    return state.getProperty (m.revisionProperty).toString() != m.revision;
}
} // namespace

void YSRALimiterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes every parameter into the tree and copies it under the tree's lock.
    auto copy = parameters.copyState();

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
    if (const auto check = UntrustedText::checkXml (text); check.failed())
    {
        juce::Logger::writeToLog ("Korvane Limiter: state block refused, " + check.getErrorMessage());
        return {};
    }

    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return {};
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

void YSRALimiterAudioProcessor::sanitiseLoadedTree (juce::ValueTree& tree) const
{
    // Values from a project file are untrusted: anything non-finite falls back to the
    // parameter's default and everything is held to its range, before the tree goes live.
    for (auto child : tree)
    {
        if (! child.hasType ("PARAM"))
            continue;

        auto* param = parameters.getParameter (child.getProperty ("id").toString());
        if (param == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto& range = param->getNormalisableRange();
        auto value = (float) (double) child.getProperty ("value");
        if (! std::isfinite (value))
            value = range.convertFrom0to1 (param->getDefaultValue());

        child.setProperty ("value", range.snapToLegalValue (juce::jlimit (range.start, range.end, value)), nullptr);
    }
}

void YSRALimiterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Nothing this load changes is a user action.
    ProductStateHistory::ScopedSuppress suppress (productStateHistory);
    if (onMessageThread())
    {
        pendingHistoryLabel = {};
        cancelPendingUpdate();
    }

    auto tree = parseStateBlock (data, sizeInBytes);
    if (tree.isValid())
    {
        sanitiseLoadedTree (tree);
        parameters.replaceState (tree);
    }

    applyStateMigrations();
    Migration::postAutomaticMigrations (migrations, aliveToken);
    resyncAfterStateChange();

    // The tree listener and the history belong to the message thread; a host loading on
    // another thread would race them, so that part follows there.
    if (onMessageThread())
    {
        restartHistoryAfterLoad();
    }
    else
    {
        juce::MessageManager::callAsync ([this, alive = aliveToken]
            {
            if (*alive)
            {
                ProductStateHistory::ScopedSuppress suppressWhileRestarting (productStateHistory);
                restartHistoryAfterLoad();
            } });
    }

    if (onMessageThread())
    {
        applyPendingLatency();
    }
    else
    {
        latencyChangePending.store (true);
    }
}

void YSRALimiterAudioProcessor::restartHistoryAfterLoad()
{
    reattachStateTreeListener();
    productStateHistory.resetTo (captureProductState ("Loaded state"));
    fillActiveProductStateSlot ("Loaded state");
    notifyProductStateListeners();
}

void YSRALimiterAudioProcessor::resyncAfterStateChange()
{
    requestEngineSettle();
    // The engine reads only its settings record: every value of the new state goes there.
    redispatchAllParameters();

    if (const auto rate = preparedSampleRate.load(); rate > 0.0)
        publishLatency (computeLatencyForRate (rate));
}

void YSRALimiterAudioProcessor::applyStateMigrations()
{
    auto state = parameters.state;

    if (needsMigration (state, splitColumnWidthMigration))
    {
        state.setProperty ("ui_editor_right_column_width", 600, nullptr);
        state.setProperty (splitColumnWidthMigration.revisionProperty, splitColumnWidthMigration.revision, nullptr);
    }

    if (needsMigration (state, factoryDriveModeMigration))
    {
        // Through the host-notifying setter: a bare setValue would leave the tree's cached
        // value behind, and the next save would write the old mode back.
        if (auto* mode = parameters.getParameter ("factory_drive_mode"))
            mode->setValueNotifyingHost (mode->getDefaultValue());

        state.setProperty (factoryDriveModeMigration.revisionProperty, factoryDriveModeMigration.revision, nullptr);
    }
}
