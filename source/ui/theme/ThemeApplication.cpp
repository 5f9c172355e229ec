/*
 * Applies a new theme to components that are already on screen. It records the slot colours, lets
 * the theme manager change them, records them again and pairs old with new values. It then walks
 * the registered component trees and swaps stored colours by value, since components keep copies
 * with no link to the slot they came from. The order matters: the first record must be taken
 * before the seeds are set, and the second after.
 */
#include "ui/theme/ThemeApplication.h"

#include "ui/theme/ThemeColourRules.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/ThemeRefreshable.h"
#include "ui/theme/ThemeSeedStore.h"

namespace Theme
{
namespace
{
    // The framework's colour ids of each class, in the order they are swapped.
    const std::vector<int> labelIds { 0x1000281, 0x1000280, 0x1000282, 0x1000284, 0x1000283, 0x1000285 };
    const std::vector<int> textButtonIds { 0x1000100, 0x1000101, 0x1000102, 0x1000103 };
    const std::vector<int> textEditorIds { 0x1000201, 0x1000200, 0x1000202, 0x1000203, 0x1000205, 0x1000206, 0x1000207, 0x1000204 };
    const std::vector<int> comboBoxIds { 0x1000B00, 0x1000A00, 0x1000C00, 0x1000E00, 0x1000D00, 0x1000F00,
        0x1000700, 0x1000600, 0x1000900, 0x1000800, 0x1000601 };

    // A static inside the function is built at first use, so the hook can be installed during the
    // static start-up of another file. The setter and applyThemeSeeds share it through the
    // reference.
    std::function<void (const ThemeSeeds&)>& heroWaveRebuildHook()
    {
        static std::function<void (const ThemeSeeds&)> hook;
        return hook;
    }

    // The result points into remap and is valid as long as that list is unchanged. If two slots
    // shared an old colour and now differ, the earlier slot in the list decides.
    const juce::Colour* findReplacement (const ColourRemap& remap, juce::Colour colour)
    {
        for (const auto& [oldColour, newColour] : remap)
            if (oldColour == colour)
                return &newColour;
        return nullptr;
    }

    bool isInsideAny (const std::vector<juce::Component*>& roots, const juce::Component* component)
    {
        for (auto* root : roots)
            if (root == component || root->isParentOf (component))
                return true;
        return false;
    }
} // namespace

const std::vector<const ColourSlot*>& collectThemeColourSlots() { return detail::remapListSlots(); }

std::vector<juce::Colour> snapshotThemeColours()
{
    const auto& slots = collectThemeColourSlots();
    std::vector<juce::Colour> snapshot;
    snapshot.reserve (slots.size());
    // Values are copied because the slots are rewritten in place; pointers would show the new
    // colours in both records.
    for (const auto* slot : slots)
        snapshot.push_back (slot->get());
    return snapshot;
}

ColourRemap buildColourRemap (const std::vector<juce::Colour>& before, const std::vector<juce::Colour>& after)
{
    ColourRemap remap;
    // Entries are matched by index, so both lists must come from the same slot order. Before {A,
    // B, C} and after {A, D, C} gives the single pair (B, D).
    const auto count = juce::jmin (before.size(), after.size());
    for (size_t i = 0; i < count; ++i)
    {
        // A fully transparent colour says nothing about the role it plays: never swapped.
        if (before[i] == after[i] || before[i].getAlpha() == 0)
            continue;
        remap.emplace_back (before[i], after[i]);
    }
    return remap;
}

void applyColourRemapToComponent (juce::Component& component, const std::vector<int>& colourIds, const ColourRemap& remap)
{
    if (remap.empty())
        return;

    for (const auto id : colourIds)
    {
        // findColour would also return a look-and-feel default. Setting that on the component
        // would pin it and cut it off from later changes of the look-and-feel.
        if (! component.isColourSpecified (id))
            continue;

        const auto current = component.findColour (id);
        // An id is swapped once per call: with pairs A to B and B to C, a stored A becomes B and
        // not C.
        if (const auto* replacement = findReplacement (remap, current); replacement != nullptr && *replacement != current)
            component.setColour (id, *replacement);
    }
}

void refreshComponentTree (juce::Component* component, const ColourRemap& remap)
{
    if (component == nullptr)
        return;

    if (auto* label = dynamic_cast<juce::Label*> (component))
    {
        // Dark text given to a label would vanish on a dark theme: it takes the theme's text colour.
        if (label->isColourSpecified (juce::Label::textColourId))
        {
            const auto text = label->findColour (juce::Label::textColourId);
            // Brightness is that of the strongest channel: 0xFF303030 gives 0.19 and is replaced,
            // while 0xFF404040 gives 0.25 and is kept. This check also runs with an empty remap.
            if (text.getFloatAlpha() > 0.5f && text.getBrightness() < 0.2f)
                label->setColour (juce::Label::textColourId, Colours::textPrimary.get());
        }
        applyColourRemapToComponent (*label, labelIds, remap);
    }

    // Stands apart from the class checks around it, so a component can have both its colour ids
    // and its remembered text colour swapped.
    if (auto* remappable = dynamic_cast<TextColourRemappable*> (component))
    {
        if (const auto kept = remappable->getRemappableTextColour())
            if (const auto* replacement = findReplacement (remap, *kept); replacement != nullptr && *replacement != *kept)
                remappable->setRemappedTextColour (*replacement);
    }

    if (dynamic_cast<juce::TextButton*> (component) != nullptr)
        applyColourRemapToComponent (*component, textButtonIds, remap);
    else if (dynamic_cast<juce::TextEditor*> (component) != nullptr)
        applyColourRemapToComponent (*component, textEditorIds, remap);
    else if (dynamic_cast<juce::ComboBox*> (component) != nullptr)
        applyColourRemapToComponent (*component, comboBoxIds, remap);

    // Comes after the swaps, so colours that the component sets in its own refreshTheme have the
    // last word.
    if (auto* refreshable = dynamic_cast<ThemeRefreshable*> (component))
        refreshable->refreshTheme();

    component->repaint();

    // refreshTheme may rebuild children, so the list is read afterwards and kept safe.
    juce::Array<juce::Component::SafePointer<juce::Component>> children;
    for (auto* child : component->getChildren())
        children.add (child);
    // A child deleted during the walk gives null here, which the check at the top of this function
    // turns into a no-op.
    for (auto& child : children)
        refreshComponentTree (child.getComponent(), remap);
}

void applyThemeSeeds (juce::ValueTree state, const ThemeSeeds& seeds, juce::Component* extraRoot)
{
    jassert (detail::isColourTableThread());

    // Has to come before setSeeds, which changes the slots; afterwards the old values are gone.
    const auto before = snapshotThemeColours();
    ThemeManager::getInstance().setSeeds (seeds);
    // A ValueTree passed by value still refers to the caller's data, so the seeds land in the
    // caller's state.
    if (state.isValid())
        storeThemeSeedsToState (state);

    // With no hook installed the empty function tests as false and the call is skipped.
    if (auto& hook = heroWaveRebuildHook())
        hook (seeds);

    const auto remap = buildColourRemap (before, snapshotThemeColours());

    auto roots = ThemeManager::getInstance().getRegisteredComponents();
    // A root already inside a registered tree would otherwise be walked twice, and its
    // refreshTheme called twice.
    if (extraRoot != nullptr && ! isInsideAny (roots, extraRoot))
        roots.push_back (extraRoot);

    // A refresh may close a window: each root is held by a safe pointer for the walk.
    juce::Array<juce::Component::SafePointer<juce::Component>> safeRoots;
    for (auto* root : roots)
        safeRoots.add (root);
    for (auto& root : safeRoots)
        refreshComponentTree (root.getComponent(), remap);
}

// Replaces the hook set before; an empty function removes it.
void setHeroWaveRebuildHook (std::function<void (const ThemeSeeds&)> hook)
{
    heroWaveRebuildHook() = std::move (hook);
}
} // namespace Theme
