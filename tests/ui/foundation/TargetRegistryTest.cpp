/*
 * Checks the registry that maps string ids to interface targets, and the list of ids itself.
 * Entries are registered through helpers or set by hand, found again by exact id, and then
 * examined for their component, kind and callbacks. The rules covered are that a later
 * registration replaces an earlier one completely, that an entry does not keep its component
 * alive, and that the helpers and registerTarget treat a null component differently. The last test
 * pins the id list by family and total.
 */
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/UiElementIds.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

TEST (TargetRegistry, LaterRegistrationReplacesTheWholeEntry)
{
    TargetRegistry registry;
    juce::Component a, b;
    int pressed = 0;

    registry.registerButton (
        UiElementIds::panelColor, &a, [&]
        { ++pressed; },
        "first");
    // Uses the same id as the button above, so the size stays at one and nothing of the first
    // entry may remain.
    registry.registerPanel (UiElementIds::panelColor, &b, "Colour drawer.");

    ASSERT_EQ (registry.size(), 1u);
    // Looking up the literal text also pins the value of the constant used to register.
    const auto* t = registry.findTarget ("panel.color");
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->component.get(), &b);
    EXPECT_EQ (t->kind, "panel");
    EXPECT_EQ (t->description, "Colour drawer.");
    EXPECT_EQ (t->bindingCode, 4);
    EXPECT_FALSE (t->action) << "the button's action went with the replaced entry";
    EXPECT_EQ (pressed, 0);
}

TEST (TargetRegistry, NullComponentsRegisterNothingAndDropCallbacks)
{
    TargetRegistry registry;
    // Each callback below holds a copy of this pointer, three in all. A use count back at one
    // proves that none of them was kept.
    auto token = std::make_shared<int> (0);

    registry.registerButton (
        "button.color.close", nullptr, [token] {}, "close");
    registry.registerValueTarget (
        "control.global.drive", nullptr, [token]
        { return juce::var (1); },
        [token] (const juce::var&) {}, "drive", "slider");
    registry.registerPanel ("panel.color", nullptr, "colour");
    registry.registerSemanticTarget ("state.activeView", nullptr, "view");

    EXPECT_EQ (registry.size(), 0u);
    EXPECT_EQ (token.use_count(), 1) << "every callback given was destroyed";

    juce::Component c;
    // The component is valid here, so the empty id alone is the reason for refusal.
    registry.registerSemanticTarget ("", &c, "no id");
    EXPECT_EQ (registry.size(), 0u);
}

TEST (TargetRegistry, RegisterTargetKeepsEntriesWithoutComponent)
{
    TargetRegistry registry;
    // Unlike the helpers in the previous test, registerTarget stores the entry even with a null
    // component; such a target is known by its parameter id.
    registry.registerTarget ("control.settingsGeneral.resetLevel", nullptr, "reset_level", "Reset depth.", "choice");

    const auto* t = registry.findTarget ("control.settingsGeneral.resetLevel");
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->component.get(), nullptr);
    EXPECT_EQ (t->bindingCode, 0);
    EXPECT_EQ (t->parameterId, "reset_level");
    EXPECT_EQ (t->kind, "choice");
    EXPECT_FALSE (t->bounds);
}

TEST (TargetRegistry, ValueTargetsAndWeakComponents)
{
    TargetRegistry registry;
    juce::var stored (0.25);
    auto slider = std::make_unique<juce::Component>();

    registry.registerValueTarget (
        "control.global.threshold", slider.get(), [&]
        { return stored; },
        [&] (const juce::var& v)
        { stored = v; },
        "Threshold.", "slider");

    const auto* t = registry.findTarget ("control.global.threshold");
    ASSERT_NE (t, nullptr);
    // The callbacks share the stored variable by reference, so writing 0.75 through the entry
    // replaces 0.25 and the getter reads it back.
    t->setValue (juce::var (0.75));
    EXPECT_EQ ((double) t->getValue(), 0.75);
    EXPECT_EQ (t->component.get(), slider.get());

    // Deleting the component clears the entry's weak pointer but not the entry, so users of a
    // target must check the component before using it.
    slider.reset();
    t = registry.findTarget ("control.global.threshold");
    ASSERT_NE (t, nullptr) << "the entry outlives its component";
    EXPECT_EQ (t->component.get(), nullptr);
}

TEST (TargetRegistry, IdsAreExactAndRemovable)
{
    TargetRegistry registry;
    juce::Component c;
    registry.registerPanel ("panel.topBar", &c, "Top bar.");

    // Lookup is case-sensitive: a single letter in the wrong case finds nothing.
    EXPECT_EQ (registry.findTarget ("panel.topbar"), nullptr);
    EXPECT_EQ (registry.findTarget ("Panel.topBar"), nullptr);
    EXPECT_NE (registry.findTarget ("panel.topBar"), nullptr);

    // Removing an unknown id does nothing and leaves the other entry in place.
    registry.unregisterTarget ("panel.bottomBar");
    EXPECT_EQ (registry.size(), 1u);

    {
        // The guard is given an id that is already registered; leaving the scope removes that
        // entry.
        TargetRegistry::ScopedRegistration scoped (&registry, "panel.topBar");
    }
    EXPECT_EQ (registry.size(), 0u);

    TargetRegistry::Target manual;
    manual.kind = "toggle";
    manual.component = &c;
    registry.setTarget ("toggle.waveform.pause", manual);
    EXPECT_EQ (registry.findTarget ("toggle.waveform.pause")->kind, "toggle");
}

TEST (UiElementIds, FamiliesHoldTheirIdentifiers)
{
    std::map<juce::String, int> perFamily;
    std::set<juce::String> seen;

    for (auto* id : UiElementIds::all)
    {
        const juce::String s (id);
        // insert reports false in second when the id was already there, which catches two
        // constants with the same text.
        EXPECT_TRUE (seen.insert (s).second) << "duplicate " << s;
        EXPECT_TRUE (s == "editor.main" || s.containsChar ('.')) << s;
        // The family is the text before the first dot, so "button.color.close" counts towards
        // "button".
        ++perFamily[s.upToFirstOccurrenceOf (".", false, false)];
    }

    // Adding or removing an id means changing its family's number here and the total below: 1 + 92
    // + 195 + 138 + 34 + 19 + 12 = 491. A new family fails the comparison until it is listed.
    const std::map<juce::String, int> expected { { "editor", 1 }, { "panel", 92 }, { "button", 195 }, { "control", 138 },
        { "toggle", 34 }, { "state", 19 }, { "learn", 12 } };
    EXPECT_EQ (perFamily, expected);
    EXPECT_EQ (seen.size(), 491u);

    // Both prefixes end in a dot, so a name can be appended directly to form a full id.
    EXPECT_STREQ (UiElementIds::buttonPresetCategoryPrefix, "button.preset.category.");
    EXPECT_STREQ (UiElementIds::buttonLibraryTabPrefix, "button.library.tab.");
    EXPECT_STREQ (UiElementIds::controlAutoPeakSmootherMvp2, "control.auto.peakSmootherMvp2");
    EXPECT_STREQ (UiElementIds::panelNativeAudioSettingsDialog, "panel.nativeAudioSettingsDialog");
}
