#include "support/ProcessorTestHelpers.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/meters/MeterTestSupport.h"

namespace
{
using Slot = HorizontalButtonWDualToggle::ProductStateActionButton;

/*  The editor in a desktop window, driven by pen clicks and key presses through its peer (the
    keys need the display's keyboard focus: the suite runs on a display of its own). */
class TypedBarValuesFocus : public MeterTest::MeterFixture
{
protected:
    void SetUp() override
    {
        MeterFixture::SetUp();
        editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<WidgetTest::Window> (*editor);
        full = editor->getFullEditor();
        ASSERT_NE (full, nullptr);
        WidgetTest::snapshot (*editor); // the slot bar places its slots when painted
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        MeterTest::pump (10);
        MeterFixture::TearDown();
    }

    juce::Point<float> centreInWindow (juce::Component& c, juce::Rectangle<float> area)
    {
        return editor->getLocalArea (&c, area).getCentre();
    }

    void pressSlot (int slot)
    {
        auto& control = full->getTopBar()->getPresetControl();
        window->click (centreInWindow (control, control.getSlotBounds (slot)));
        MeterTest::pump (30); // the asynchronous history capture
    }

    /** Clicks the bar's value, types the text and presses return, as a user does. */
    void typeInto (MeterSectionBase& section, const juce::String& text)
    {
        auto& label = section.getValueLabel();
        window->click (centreInWindow (label, label.getLocalBounds().toFloat()));
        auto* textEditor = label.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr) << "a click on the value opens its entry";
        ASSERT_TRUE (window->giveFocusTo (*textEditor));
        auto* peer = window->getHost().getPeer();
        ASSERT_NE (peer, nullptr);
        for (auto c : text)
            peer->handleKeyPress (juce::KeyPress (c, {}, c));
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        MeterTest::pump (30);
        EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    }

    std::unique_ptr<MasterEditor> editor;
    std::unique_ptr<WidgetTest::Window> window;
    EditorTest::Editor* full = nullptr;
};
} // namespace

// Guards against typed bar values skipping the history and the slots: DRIVE dragged to 6, 10
// typed, undo went back to 0, and a trip to another slot and back lost the 10.
TEST_F (TypedBarValuesFocus, ATypedValueIsOneUndoStepAndKeptByTheActiveSlot)
{
    struct Case
    {
        int section;
        const char* id;
        float dragged, typed;
    };
    const Case cases[] = { { 0, "input", -4.0f, 3.5f }, { 1, "output", -2.0f, -7.5f }, { 2, "drive", 6.0f, 10.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& section = full->isMeterRowMode() ? static_cast<MeterSectionBase&> (full->getMeterRow()->getSection (c.section))
                                               : static_cast<MeterSectionBase&> (full->getMeterContainer()->getSection (c.section));
        ASSERT_TRUE (section.isShowing());

        pressSlot (Slot::SlotA);
        const auto before = plainValue (c.id);
        TestHelpers::dragTo (*processor, c.id, c.dragged);
        MeterTest::pump (30);

        typeInto (section, juce::String (c.typed, 1));
        EXPECT_NEAR (plainValue (c.id), c.typed, 0.01f);
        EXPECT_EQ (section.getValueLabel().getText(), juce::String (c.typed, 1));

        pressSlot (Slot::Undo);
        EXPECT_NEAR (plainValue (c.id), c.dragged, 0.01f) << "undo takes back the typed value only";
        pressSlot (Slot::Redo);
        EXPECT_NEAR (plainValue (c.id), c.typed, 0.01f);

        // Slot B takes a copy of this state; a change there must not reach A.
        pressSlot (Slot::SlotB);
        TestHelpers::dragTo (*processor, c.id, before);
        MeterTest::pump (30);
        pressSlot (Slot::SlotA);
        EXPECT_NEAR (plainValue (c.id), c.typed, 0.01f) << "slot A keeps the typed value";
        pressSlot (Slot::SlotB);
        EXPECT_NEAR (plainValue (c.id), before, 0.01f);
    }
}

// Guards against a refused or unchanged entry adding a history step of its own.
TEST_F (TypedBarValuesFocus, AnEntryThatChangesNothingAddsNoUndoStep)
{
    auto& section = full->isMeterRowMode() ? static_cast<MeterSectionBase&> (full->getMeterRow()->getSection (2))
                                           : static_cast<MeterSectionBase&> (full->getMeterContainer()->getSection (2));
    TestHelpers::dragTo (*processor, "drive", 2.0f);
    TestHelpers::dragTo (*processor, "drive", 5.0f);
    MeterTest::pump (30);

    typeInto (section, "5.0"); // the value it already has
    typeInto (section, "-");   // no number
    EXPECT_NEAR (plainValue ("drive"), 5.0f, 0.01f);
    EXPECT_EQ (section.getValueLabel().getText(), "5.0");

    pressSlot (Slot::Undo);
    EXPECT_NEAR (plainValue ("drive"), 2.0f, 0.01f);
}
