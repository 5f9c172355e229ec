/*
 * Compares and exports snapshots, and keeps the undo history as a queue of them with the index of
 * the current entry. push drops what lies after that index and appends, while the two step calls
 * move the index and return the entry reached. The index is -1 while the history is empty.
 */
#include "processor/ProductState.h"

namespace
{
juce::String xmlTextOf (const juce::ValueTree& tree)
{
    // An invalid tree becomes empty text, so two unset roles compare as equal.
    return tree.isValid() ? tree.toXmlString() : juce::String();
}

juce::ValueTree roleChild (const char* type, const juce::ValueTree& state)
{
    juce::ValueTree role (type);
    // A ValueTree node can have only one parent, so a copy goes in and the snapshot's own tree
    // stays where it is.
    if (state.isValid())
        role.appendChild (state.createCopy(), nullptr);
    return role;
}
} // namespace

bool ProductState::isEquivalentTo (const ProductState& other) const
{
    return xmlTextOf (mainState) == xmlTextOf (other.mainState)
           && xmlTextOf (convolutionState) == xmlTextOf (other.convolutionState)
           && xmlTextOf (crossfeedState) == xmlTextOf (other.crossfeedState)
           && xmlTextOf (postDspEqState) == xmlTextOf (other.postDspEqState)
           && macroRouterBlob == other.macroRouterBlob;
}

juce::ValueTree ProductState::toClipboardTree() const
{
    juce::ValueTree tree ("YSRAProductStateClipboard");
    tree.setProperty ("formatVersion", 1, nullptr);
    tree.setProperty ("productName", "Korvane Limiter", nullptr);
    tree.setProperty ("label", label, nullptr);
    tree.setProperty ("timestampMillis", timestampMillis, nullptr);
    tree.setProperty ("macroRouterBlob", macroRouterBlob, nullptr);

    tree.appendChild (roleChild ("MainState", mainState), nullptr);
    tree.appendChild (roleChild ("ConvolutionState", convolutionState), nullptr);
    tree.appendChild (roleChild ("CrossfeedState", crossfeedState), nullptr);
    tree.appendChild (roleChild ("PostDSPEQState", postDspEqState), nullptr);
    return tree;
}

juce::String ProductState::toClipboardText() const
{
    if (auto xml = toClipboardTree().createXml())
        return xml->toString();
    return {};
}

//==============================================================================
bool ProductStateHistory::push (const ProductState& snapshot)
{
    if (! snapshot.isValid() || isSuppressed())
        return false;

    // Tested before the erase below, so pushing an unchanged state after an undo keeps the redo
    // entries.
    if (position >= 0 && position < getNumEntries() && entries[(size_t) position].isEquivalentTo (snapshot))
        return false;

    // With five entries and position 2, entries 3 and 4 go and the new one becomes entry 3.
    entries.erase (entries.begin() + (position + 1), entries.end());
    entries.push_back (snapshot);

    while (getNumEntries() > capacity)
    {
        entries.pop_front();
        --position;
    }

    position = getNumEntries() - 1;
    return true;
}

void ProductStateHistory::resetTo (const ProductState& snapshot)
{
    entries.clear();
    position = -1;

    if (snapshot.isValid())
    {
        entries.push_back (snapshot);
        position = 0;
    }
}

ProductState ProductStateHistory::stepBack()
{
    if (! canUndo())
        return {};
    // Moves first, then reads: from position 2 this returns entry 1.
    return entries[(size_t) --position];
}

ProductState ProductStateHistory::stepForward()
{
    if (! canRedo())
        return {};
    return entries[(size_t) ++position];
}
