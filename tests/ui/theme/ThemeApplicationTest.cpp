/*
 * Applies theme seeds to live component trees and checks what arrives there: refresh callbacks,
 * colours swapped through an old-to-new list, forced text colours, and the hook that is handed the
 * seeds. Most tests build a small tree whose root registers with the ThemeManager singleton, set
 * colours on it, call applyThemeSeeds and read the same components back. The colour slots are
 * shared and change with the call, so an old colour must be copied beforehand. A root that is not
 * registered is passed as the last argument or walked directly with refreshComponentTree.
 */
#include "ui/theme/ThemeApplication.h"
#include "ThemeTestSupport.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeRefreshable.h"
#include "ui/theme/ThemeSeedStore.h"

namespace
{
struct RefreshCounter : juce::Component, Theme::ThemeRefreshable
{
    void refreshTheme() override { ++refreshes; }
    int refreshes = 0;
};

/** Stands in for a themed label that remembers its own text colour. */
struct KeptColourLabel : juce::Component, Theme::TextColourRemappable
{
    std::optional<juce::Colour> getRemappableTextColour() const override
    {
        // An empty optional means there is no own colour to remap, so the walk must not call the
        // setter; the sets counter shows whether it did.
        if (hasProvider)
            return std::nullopt;
        return kept;
    }

    void setRemappedTextColour (juce::Colour colour) override
    {
        kept = colour;
        ++sets;
    }

    juce::Colour kept;
    bool hasProvider = false;
    int sets = 0;
};

/** A host-editor-like tree, registered with the theme manager while it lives. */
struct RegisteredTree
{
    // Nests root, panel and nested, with deepest, label and button under nested. Only root is
    // registered, so everything else is reached by descending from it.
    RegisteredTree()
    {
        root.addAndMakeVisible (panel);
        panel.addAndMakeVisible (nested);
        nested.addAndMakeVisible (deepest);
        nested.addAndMakeVisible (label);
        nested.addAndMakeVisible (button);
        Theme::ThemeManager::getInstance().registerComponent (&root);
    }

    // The destructor body runs before the members are destroyed, so root is still alive when the
    // manager lets go of it.
    ~RegisteredTree() { Theme::ThemeManager::getInstance().unregisterComponent (&root); }

    juce::Component root;
    RefreshCounter panel, nested, deepest;
    juce::Label label;
    juce::TextButton button;
};
} // namespace

TEST_F (ThemeTest, ThemeChangeReachesNestedRefreshablesAndRemapsByExactColour)
{
    RegisteredTree tree;
    // Copied by value, because the slot holds the new theme's accent once the seeds are applied.
    const auto oldAccent = Theme::Colours::accentPrimary.get();
    tree.label.setColour (juce::Label::backgroundColourId, oldAccent);
    // A single step of alpha makes this a different ARGB value, so it must survive the remap while
    // the exact match on the line above is replaced.
    tree.label.setColour (juce::Label::outlineColourId, oldAccent.withAlpha ((juce::uint8) 0xFE)); // near miss
    KeptColourLabel kept, provided;
    kept.kept = provided.kept = oldAccent;
    provided.hasProvider = true;
    tree.deepest.addAndMakeVisible (kept);
    tree.deepest.addAndMakeVisible (provided);

    // A valid tree is needed here because the end of the test reads a seed back from its
    // properties; other tests pass an empty one.
    juce::ValueTree state ("Parameters");
    Theme::applyThemeSeeds (state, Theme::makeFactoryThemeSeeds (2), nullptr);

    const auto newAccent = Theme::Colours::accentPrimary.get();
    ASSERT_NE (newAccent, oldAccent);
    EXPECT_EQ (tree.label.findColour (juce::Label::backgroundColourId), newAccent);
    EXPECT_EQ (tree.label.findColour (juce::Label::outlineColourId), oldAccent.withAlpha ((juce::uint8) 0xFE));
    EXPECT_EQ (kept.kept, newAccent);
    EXPECT_EQ (provided.kept, oldAccent);
    EXPECT_EQ (provided.sets, 0);
    // Exactly one call per level: 0 would mean the walk stopped early, 2 that a branch was visited
    // twice.
    for (const auto* refreshable : { &tree.panel, &tree.nested, &tree.deepest })
        EXPECT_EQ (refreshable->refreshes, 1);

    EXPECT_EQ (state["theme_seed_accent_primary"].toString(), "#2563EB");
}

TEST_F (ThemeTest, DarkLabelTextIsForcedToTheThemeTextColour)
{
    const struct
    {
        // Both limits are probed from each side. At brightness 0x10/255 = 0.063, alpha 128/255 is
        // forced and 127/255 is not; an opaque colour of brightness 0x40/255 = 0.251 is left
        // alone.
        juce::uint32 text;
        bool forced;
    } cases[] = {
        { 0xFF101010, true },
        { 0x80101010, true }, // alpha 0.502
        { 0x7F101010, false }, // alpha 0.498
        { 0xFF404040, false }, // brightness 0.25
    };

    for (const auto& c : cases)
    {
        // A fresh tree for each row, so a colour forced in one case cannot leak into the next.
        RegisteredTree tree;
        tree.label.setColour (juce::Label::textColourId, juce::Colour (c.text));

        // Even re-applying the current theme (an empty remap) forces it.
        Theme::applyThemeSeeds ({}, manager().getSeeds(), nullptr);
        EXPECT_EQ (tree.label.findColour (juce::Label::textColourId).getARGB(), c.forced ? 0xFFFFFFFFu : c.text)
            << std::hex << c.text;
    }

    juce::Label unset; // a label without its own text colour is left to its look-and-feel
    Theme::refreshComponentTree (&unset, {});
    EXPECT_FALSE (unset.isColourSpecified (juce::Label::textColourId));
}

TEST_F (ThemeTest, SwitchingToABrightThemeRecoloursWhiteButtonText)
{
    RegisteredTree tree;
    tree.button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    tree.button.setColour (juce::TextButton::buttonColourId, Theme::Colours::backgroundDeep.get());

    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (9), nullptr);

    EXPECT_EQ (tree.button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xFF111827u);
    // The slot is read again after the switch, so this compares with the new theme's value and not
    // with the colour set above.
    EXPECT_EQ (tree.button.findColour (juce::TextButton::buttonColourId), Theme::Colours::backgroundDeep.get());
    // The test never set the "on" colour, and the refresh must not add an override where there was
    // none.
    EXPECT_FALSE (tree.button.isColourSpecified (juce::TextButton::textColourOnId));
}

TEST_F (ThemeTest, RemapSkipsUnchangedAndTransparentColours)
{
    // The lists are paired by index. Index 0 is unchanged and index 1 was transparent, so both are
    // skipped; indices 2 and 3 give the two pairs. The fifth entry of the longer list has no
    // partner and is ignored. Black occurs at index 0 unchanged and at index 3 changed, and the
    // changed pair still counts.
    const std::vector<juce::Colour> before { juce::Colour (0xFF000000), juce::Colour (0x00AA14F0), juce::Colour (0x80FFFFFF), juce::Colour (0xFF000000) };
    const std::vector<juce::Colour> after { juce::Colour (0xFF000000), juce::Colour (0x00FF0000), juce::Colour (0x80111827), juce::Colour (0xFF222222), juce::Colour (0xFF333333) };

    const auto remap = Theme::buildColourRemap (before, after);
    ASSERT_EQ (remap.size(), 2u);
    EXPECT_EQ (remap[0], std::make_pair (juce::Colour (0x80FFFFFF), juce::Colour (0x80111827)));
    EXPECT_EQ (remap[1], std::make_pair (juce::Colour (0xFF000000), juce::Colour (0xFF222222)));

    // A transparent colour is never replaced, even though its slot changed.
    juce::ComboBox combo;
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00AA14F0));
    combo.setColour (juce::ComboBox::textColourId, juce::Colour (0x80FFFFFF));
    // A popup menu colour stored on the combo box itself, which the refresh has to remap along
    // with the box's own ids.
    combo.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF000000));
    Theme::refreshComponentTree (&combo, remap);
    EXPECT_EQ (combo.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0x00AA14F0u);
    EXPECT_EQ (combo.findColour (juce::ComboBox::textColourId).getARGB(), 0x80111827u);
    EXPECT_EQ (combo.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFF222222u);

    juce::TextEditor editor; // the caret colour id is part of the editor's list
    editor.setColour (0x1000204, juce::Colour (0x80FFFFFF));
    Theme::refreshComponentTree (&editor, remap);
    EXPECT_EQ (editor.findColour (0x1000204).getARGB(), 0x80111827u);
}

TEST_F (ThemeTest, ExtraRootIsWalkedOnceWhetherOrNotItIsRegistered)
{
    RegisteredTree tree;
    RefreshCounter detachedWindow;
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (1), &detachedWindow);
    EXPECT_EQ (detachedWindow.refreshes, 1);

    // Inside the registered tree it is not walked a second time.
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (3), &tree.nested);
    // One refresh came from the first apply, which walked the registered tree too, and one from
    // this apply. A second walk of the extra root would make it 3.
    EXPECT_EQ (tree.nested.refreshes, 2);
    EXPECT_EQ (tree.deepest.refreshes, 2);
}

TEST_F (ThemeTest, HeroHookReceivesTheAppliedSeeds)
{
    std::optional<Theme::ThemeSeeds> requested;
    Theme::setHeroWaveRebuildHook ([&requested] (const Theme::ThemeSeeds& seeds)
        { requested = seeds; });
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (6), nullptr);
    // The hook holds a reference to a local variable, so it is removed before the assertions,
    // which can leave the test early.
    Theme::setHeroWaveRebuildHook (nullptr);

    ASSERT_TRUE (requested.has_value());
    EXPECT_TRUE (requested->equals (Theme::makeFactoryThemeSeeds (6)));
}

// Guards against a refresh that rebuilds its children leaving the walk on deleted components.
TEST_F (ThemeTest, RefreshThatReplacesChildrenIsSafe)
{
    struct Rebuilder : juce::Component, Theme::ThemeRefreshable
    {
        void refreshTheme() override
        {
            // Deletes the components the walk may be about to visit. The replacements start with a
            // count of 0.
            children.clear();
            for (int i = 0; i < 3; ++i)
                addAndMakeVisible (children.add (new RefreshCounter()));
        }
        juce::OwnedArray<RefreshCounter> children;
    };

    Rebuilder rebuilder;
    // Fills the array first, so that the walk starts with children that its own refresh call then
    // deletes.
    rebuilder.refreshTheme();
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (4), &rebuilder);
    ASSERT_EQ (rebuilder.children.size(), 3);
    // The new children must be walked as well, once each, after their parent has rebuilt itself.
    for (auto* child : rebuilder.children)
        EXPECT_EQ (child->refreshes, 1);
}
