#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/InnerColumnComponent.h"

using namespace WidgetTest;

namespace
{
class InnerColumnComponentTest : public WidgetFixture
{
};

struct Rows
{
    juce::Component a, global, b, c;
};

juce::Range<int> span (const juce::Component& c)
{
    return { c.getY(), c.getBottom() };
}
} // namespace

TEST_F (InnerColumnComponentTest, StacksByIdFromTheBottomWithADoubleGapAfterTheGlobalLabel)
{
    InnerColumnComponent column;
    Rows rows;
    column.setSize (120, 200);
    column.addRow (&rows.a, "A", 25);
    column.addRow (&rows.global, "global_label", 25);
    column.addRow (&rows.b, "B", 25);
    column.setRowIds ({ "A", "global_label", "B" });

    EXPECT_EQ (span (rows.a), juce::Range<int> (165, 190));
    EXPECT_EQ (span (rows.global), juce::Range<int> (134, 159)) << "a gap of 6";
    EXPECT_EQ (span (rows.b), juce::Range<int> (97, 122)) << "a gap of 12 after the global label";
    EXPECT_EQ (rows.a.getX(), 5);
    EXPECT_EQ (rows.a.getWidth(), 110);

    // An id without a row takes no space and leaves no gap.
    column.setRowIds ({ "A", "missing", "global_label", "B" });
    EXPECT_EQ (span (rows.global), juce::Range<int> (134, 159));
    EXPECT_EQ (span (rows.b), juce::Range<int> (97, 122));

    // Rows set before their ids (or the other way round) are placed once both are there.
    column.setRowIds ({ "A", "C", "B" });
    EXPECT_EQ (span (rows.b), juce::Range<int> (134, 159));
    column.addRow (&rows.c, "C", 25);
    EXPECT_EQ (span (rows.c), juce::Range<int> (134, 159));
    EXPECT_EQ (span (rows.b), juce::Range<int> (103, 128));

    EXPECT_EQ (column.getCornerRadius(), 15.0f);
    EXPECT_FLOAT_EQ (column.getBorderThickness(), 1.4f);
}

TEST_F (InnerColumnComponentTest, KnobAndToggleRowsKeepTheirSizeWhenSpaceRunsOut)
{
    InnerColumnComponent column;
    column.setSize (150, 140); // 125 px of space for rows
    auto knob = std::make_unique<RotaryKnobContainer> ("Attack");
    auto* knobRow = knob.get();
    column.addKnobRow (std::move (knob), "attack");
    auto toggle = std::make_unique<ToggleButtonContainer> ("Multiband");
    auto* toggleRow = toggle.get();
    column.addToggleRow (std::move (toggle), "multiband");
    column.setRowIds ({ "attack", "multiband" });

    // The knob takes 100 from the bottom; the gap 6; the toggle gets 19 px but stays 40 high.
    EXPECT_EQ (knobRow->getBounds(), juce::Rectangle<int> (5, 30, 70, 100));
    EXPECT_EQ (knobRow->getKnobSize(), 70);
    EXPECT_EQ (knobRow->getCaptionHeight(), 25);
    EXPECT_EQ (toggleRow->getBounds(), juce::Rectangle<int> (5, 5, 140, 40));

    // With less than 100 px free the knob is still 70 x 100, overlapping what lies below.
    column.setSize (150, 80);
    EXPECT_EQ (knobRow->getBounds(), juce::Rectangle<int> (5, 5, 70, 100));
    EXPECT_EQ (toggleRow->getBounds().getHeight(), 40);

    EXPECT_EQ (column.findKnobRow ("attack"), knobRow);
    EXPECT_EQ (column.findToggleRow ("multiband"), toggleRow);
    EXPECT_EQ (column.findKnobRow ("multiband"), nullptr) << "the id belongs to a toggle row only";
    EXPECT_EQ (column.findToggleRow ("nothing"), nullptr);
}

TEST_F (InnerColumnComponentTest, TwoColumnsSideBySideAndBackToOne)
{
    InnerColumnComponent column;
    Rows rows;
    column.setSize (211, 100);
    column.addRow (&rows.a, "A", 25);
    column.addRow (&rows.b, "B", 25);
    column.setRowIds ({ "A" }, { "B" });
    EXPECT_EQ (column.getColumnCount(), 2);

    // 201 px of content: 100 on the left, a 1 px gap, 100 on the right; both from the bottom.
    EXPECT_EQ (rows.a.getBounds(), juce::Rectangle<int> (5, 65, 100, 25));
    EXPECT_EQ (rows.b.getBounds(), juce::Rectangle<int> (106, 65, 100, 25));

    column.setRowIds ({ "A", "B" }, {});
    EXPECT_EQ (column.getColumnCount(), 1);
    EXPECT_EQ (rows.b.getBounds(), juce::Rectangle<int> (5, 34, 201, 25));
}

TEST_F (InnerColumnComponentTest, WithoutOrderKnobsThenTogglesThenOtherRowsFromTheTop)
{
    InnerColumnComponent column;
    juce::Component spacer, label;
    column.setSize (120, 400);
    column.addRow (&spacer, "spacer", 20);
    column.addRow (&label, "label", 25);
    auto* first = new RotaryKnobContainer ("Hold");
    auto* second = new RotaryKnobContainer ("Release");
    column.addKnobRow (std::unique_ptr<RotaryKnobContainer> (first), "hold");
    column.addKnobRow (std::unique_ptr<RotaryKnobContainer> (second), "release");
    auto* toggle = new ToggleButtonContainer ("Link");
    column.addToggleRow (std::unique_ptr<ToggleButtonContainer> (toggle), "link");

    // From the bottom (395 - 5): label, spacer, toggle, second knob, first knob; one gap of 6
    // between each, no double gap.
    EXPECT_EQ (span (label), juce::Range<int> (365, 390));
    EXPECT_EQ (span (spacer), juce::Range<int> (339, 359));
    EXPECT_EQ (span (*toggle), juce::Range<int> (293, 333));
    EXPECT_EQ (span (*second), juce::Range<int> (187, 287));
    EXPECT_EQ (span (*first), juce::Range<int> (81, 181));

    // Downwards from the top margin, in the same order on screen.
    column.setStackFromTop (true);
    EXPECT_EQ (span (*first), juce::Range<int> (10, 110));
    EXPECT_EQ (span (label), juce::Range<int> (294, 319));
}

TEST_F (InnerColumnComponentTest, PreferredHeight)
{
    InnerColumnComponent column;
    juce::Component tall, taller;
    column.addKnobRow (std::make_unique<RotaryKnobContainer> ("Attack"), "attack");
    column.addToggleRow (std::make_unique<ToggleButtonContainer> ("Link"), "link");
    column.addRow (&tall, "tall", 60);
    column.addRow (&taller, "taller", 60);
    EXPECT_EQ (column.preferredHeight(), 100 + 40 + 25 + 25 + 10 + 3 * 6) << "one column counts 25 per other row";

    column.minimumHeight = 300;
    EXPECT_EQ (column.preferredHeight(), 300);
    column.minimumHeight = 0;

    // Two columns: the taller column, with own heights and gaps only between existing rows.
    column.setRowIds ({ "attack", "missing", "link" }, { "tall", "taller" });
    EXPECT_EQ (column.preferredHeight(), juce::jmax (10 + 100 + 6 + 40, 10 + 60 + 6 + 60));

    InnerColumnComponent empty;
    EXPECT_EQ (empty.preferredHeight(), 10);
}

// Guards against addRow with a null row and a height dereferencing it.
TEST_F (InnerColumnComponentTest, NullRowsAreIgnored)
{
    InnerColumnComponent column;
    column.setSize (120, 200);
    column.addRow (static_cast<juce::Component*> (nullptr), "null", 30);
    column.addRow (static_cast<juce::Component*> (nullptr), "null");
    column.addRow (static_cast<ButtonLabelContainer*> (nullptr), "null");
    column.addKnobRow (nullptr, "null");
    column.addToggleRow (nullptr, "null");
    column.setRowIds ({ "null" });

    EXPECT_EQ (column.getNumChildComponents(), 0);
    EXPECT_EQ (column.preferredHeight(), 10);
}

TEST_F (InnerColumnComponentTest, ButtonRowsAndClearing)
{
    InnerColumnComponent column;
    column.setSize (120, 200);
    ButtonLabelContainer button ("Max filter");
    column.addRow (&button, "isYsraMaxFilter");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 130, 110, 60)) << "a 60 px row";

    auto knob = std::make_unique<RotaryKnobContainer> ("Knee");
    juce::Component::SafePointer<juce::Component> knobRow (knob.get());
    column.addKnobRow (std::move (knob), "knee");

    column.clearRows();
    EXPECT_EQ (knobRow.getComponent(), nullptr) << "knob rows die with the column's list";
    EXPECT_EQ (button.getParentComponent(), &column) << "other rows stay the owner's children";
    EXPECT_EQ (column.findKnobRow ("knee"), nullptr);
    EXPECT_EQ (column.preferredHeight(), 10);
}
