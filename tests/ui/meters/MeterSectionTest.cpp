/*
 * Tests the column and row forms of a meter section, each a meter with a title, a value label and,
 * when it has a parameter, a gain slider. A test builds a section on the fixture's real processor,
 * acts on it through its label, slider, size or callbacks, then reads back the parameter, texts
 * and bounds. Every test gets its own processor, but sections built within one test share it, so a
 * parameter value outlives the section that set it. Readout updates are throttled by wall-clock
 * time, which is why some tests sleep before they refresh.
 */
#include "ui/meters/MeterRowSectionWithSlider.h"
#include "ui/meters/MeterSectionWithSlider.h"
#include "ui/meters/MeterTestSupport.h"

using namespace MeterTest;

namespace
{
// Sections are handed the processor and parameters of the base fixture. Tests hold them as locals,
// so they are gone before TearDown releases the processor's resources.
class MeterSectionTest : public MeterFixture
{
protected:
    // The six level sources return constants, so nothing a test sees depends on audio. An empty
    // parameterId gives a section without a slider.
    std::unique_ptr<MeterSectionWithSlider> makeSection (const char* parameterId, const juce::String& caption = {})
    {
        auto section = std::make_unique<MeterSectionWithSlider> (
            "INPUT", *processor, []
            { return -6.0f; },
            []
            { return -8.0f; },
            []
            { return -12.0f; },
            []
            { return -14.0f; },
            []
            { return -12.0f; },
            []
            { return -14.0f; },
            &parameters(), parameterId,
            false, false, caption);
        // The column layout test's expected rectangles are worked out from this size.
        section->setSize (101, 330);
        return section;
    }

    // The same constant sources in the horizontal form. Width is a parameter because the
    // narrow-row test starts from a given width and shrinks it.
    std::unique_ptr<MeterRowSectionWithSlider> makeRowSection (const char* parameterId, int width = 300)
    {
        auto section = std::make_unique<MeterRowSectionWithSlider> (
            "INPUT", *processor, []
            { return -6.0f; },
            []
            { return -8.0f; },
            []
            { return -12.0f; },
            []
            { return -14.0f; },
            []
            { return -12.0f; },
            []
            { return -14.0f; },
            &parameters(), parameterId,
            false, false, true);
        section->setSize (width, 80);
        return section;
    }

    /** Types a text into the value label as a user would: open the editor, type, commit. */
    static void type (MeterSectionBase& section, const juce::String& text)
    {
        auto& label = section.getValueLabel();
        label.showEditor();
        // The label has a text editor only while it is being edited, so this has to follow
        // showEditor.
        auto* editor = label.getCurrentTextEditor();
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_NE (editor, nullptr);
        // setText puts the text in without the editor's input filter, so letters get as far as the
        // parsing done on commit.
        editor->setText (text, true);
        // False keeps the typed text and commits it; true would throw it away.
        label.hideEditor (false);
    }
};
} // namespace

TEST_F (MeterSectionTest, TypedValuesReachTheParameterThroughTheSlider)
{
    struct Case
    {
        const char* typed;
        float expected;
    };
    // From -3.0 dB each time: a comma reads as a point, signs and points alone change nothing,
    // numbers outside the range are clamped, letters are dropped.
    for (const auto& c : { Case { "-3,5", -3.5f }, Case { "+", -3.0f }, Case { ".", -3.0f }, Case { "-", -3.0f }, Case { "99", 20.0f },
             Case { "-99", -20.0f }, Case { "1e3", 13.0f }, Case { "  4.25 ", 4.25f }, Case { "abc", -3.0f } })
    {
        SCOPED_TRACE (c.typed);
        auto section = makeSection ("input");
        // The processor is shared by all cases, so the start value is set each time. Without it,
        // "+" would start from the -3.5 left by "-3,5" and miss its expected -3.0.
        setParameter ("input", -3.0f);
        type (*section, c.typed);
        EXPECT_NEAR (plainValue ("input"), c.expected, 1.0e-4f);
        // The label rounds to one decimal while the parameter keeps the full value: 4.25 is stored
        // whole.
        EXPECT_EQ (section->getValueLabel().getText(), juce::String (c.expected, 1)) << "the label shows the value again";
    }
}

// Guards against typed text that holds no number ("-.", "+-", "--5") reading as 0 and
// jumping the gain to 0 dB.
TEST_F (MeterSectionTest, TypedTextWithoutANumberChangesNothing)
{
    // "--5" and "-+3" do hold a digit, but two signs in a row make the whole text invalid, so the
    // gain stays put.
    for (const auto* typed : { "-.", "+-", "..", ".-", "--5", "+.", "-,", "-+3" })
    {
        SCOPED_TRACE (typed);
        auto section = makeSection ("input");
        setParameter ("input", -3.0f);
        type (*section, typed);
        EXPECT_NEAR (plainValue ("input"), -3.0f, 1.0e-4f);
        EXPECT_EQ (section->getValueLabel().getText(), "-3.0");
    }

    // A leading sign or point before the digits still reads as usual.
    auto section = makeSection ("input");
    // No reset between cases: the value goes from -3.0 to -0.5, 0.25 and 5.0, so each step shows
    // that its own text was applied.
    for (const auto& [typed, expected] : { std::pair { "-.5", -0.5f }, std::pair { "+.25", 0.25f }, std::pair { "5-", 5.0f } })
    {
        type (*section, typed);
        EXPECT_NEAR (plainValue ("input"), expected, 1.0e-4f) << typed;
    }
}

TEST_F (MeterSectionTest, EditorRefusesLettersAndLongTexts)
{
    auto section = makeSection ("input");
    auto& label = section->getValueLabel();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // insertTextAtCaret goes through the input filter, unlike setText. Dropping the "a" leaves
    // "-12.5678901", 11 characters, which is cut to the first 8.
    editor->insertTextAtCaret ("-12a.5678901");
    EXPECT_EQ (editor->getText(), "-12.5678") << "letters refused, at most 8 characters";
    label.hideEditor (true);
}

TEST_F (MeterSectionTest, SliderAndParameterFollowEachOtherAndATypedTextIsNeverOverwritten)
{
    auto section = makeSection ("output");
    auto* slider = section->getSlider();
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getMinimum(), -20.0);
    EXPECT_EQ (slider->getMaximum(), 20.0);

    setParameter ("output", 7.5f);
    pump (5);
    EXPECT_DOUBLE_EQ (slider->getValue(), 7.5);
    EXPECT_EQ (section->getValueLabel().getText(), "7.5");

    // A synchronous notification runs the listeners before setValue returns, so the parameter can
    // be checked without pumping.
    slider->setValue (-4.0, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue ("output"), -4.0f, 1.0e-4f);
    EXPECT_EQ (section->getValueLabel().getText(), "-4.0");

    // Automation while the user types: the typed text stays until the edit ends.
    auto& label = section->getValueLabel();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("1.2", false);
    setParameter ("output", 9.0f);
    pump (5);
    EXPECT_DOUBLE_EQ (slider->getValue(), 9.0);
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "1.2");
    // Committing applies the typed 1.2 over the 9.0 that automation set meanwhile.
    label.hideEditor (false);
    EXPECT_NEAR (plainValue ("output"), 1.2f, 1.0e-4f);
    EXPECT_EQ (label.getText(), "1.2");
}

TEST_F (MeterSectionTest, ColumnLayoutAt101Pixels)
{
    auto section = makeSection ("input");
    auto& meter = section->getMeter();
    // The meter fills the whole section; the labels and the slider lie on top of it.
    EXPECT_EQ (meter.getBounds(), section->getLocalBounds());
    EXPECT_EQ (section->getValueLabel().getBounds(), juce::Rectangle<int> (0, 20, 101, 18));
    // 20 title + 18 value + 2 gap; 25 px readouts at the bottom.
    EXPECT_EQ (meter.getChannel (0).barArea, juce::Rectangle<int> (0, 40, 48, 265));
    // Two 48 px bars and a 5 px gap make up the 101 px. In height, 330 less the 25 px readout
    // leaves 305, and less the 40 px header leaves 265.
    EXPECT_EQ (meter.getChannel (1).barArea, juce::Rectangle<int> (53, 40, 48, 265));
    EXPECT_EQ (meter.getChannel (0).readoutArea, juce::Rectangle<int> (0, 305, 48, 25));
    EXPECT_EQ (section->getSlider()->getBounds(), juce::Rectangle<int> (40, 55, 20, 225)) << "centred on the gap between the bars";

    section->setSize (70, 330);
    // The left bar keeps its 48 px and the gap its 5, so 70 - 53 leaves 17.
    EXPECT_EQ (meter.getChannel (1).barArea.getWidth(), 17) << "narrower sections shrink the right bar first";
}

TEST_F (MeterSectionTest, SectionWithoutParameterHasNoSliderAndCaptionReplacesTheReadouts)
{
    auto section = makeSection ("", "True Peak");
    EXPECT_EQ (section->getSlider(), nullptr);
    // Either way of hiding the label passes: invisible, or visible with empty bounds.
    EXPECT_FALSE (section->getValueLabel().isVisible() && ! section->getValueLabel().getBounds().isEmpty());
    auto& meter = section->getMeter();
    EXPECT_FALSE (meter.showsReadout());
    EXPECT_EQ (meter.getChannel (0).barArea.getY(), 22) << "bars start 2 px under the title";
    EXPECT_TRUE (meter.getChannel (0).readoutArea.isEmpty());
    ASSERT_TRUE (section->hasCaptionLabel());
    EXPECT_EQ (section->getCaptionLabel().getText(), "True Peak");
    // The caption takes the 25 px strip at the bottom where the readouts would be.
    EXPECT_EQ (section->getCaptionLabel().getBounds(), juce::Rectangle<int> (0, 305, 101, 25));
    EXPECT_EQ (section->getCaptionLabel().getTooltip(), "True Peak - maximum sample value including inter-sample peaks (dBTP)");

    // Regression: a section without a slider kept its old title, so the loudness panel's true-peak
    // columns never showed a translated title.
    section->setTitleText (juce::String::fromUTF8 ("ENTRÉE"));
    EXPECT_EQ (section->getTitleLabel().getText(), juce::String::fromUTF8 ("ENTRÉE"));

    section->setCaptionText ("");
    EXPECT_EQ (section->getCaptionLabel().getText(), "True Peak") << "an empty caption leaves the shown one";
}

TEST_F (MeterSectionTest, AdaptiveReadoutShowsBelowTheValueWhileEnabled)
{
    auto section = makeSection ("drive");
    bool enabled = false;
    float offset = -1.5f;
    // The sources capture the locals by reference, so a later change to them is picked up at the
    // next refresh.
    section->setAdaptiveDriveSources ([&]
        { return enabled; },
        [&]
        { return offset; });
    EXPECT_FALSE (section->getAdaptiveLabel().isVisible());
    const auto meterBars = section->getMeter().getChannel (0).barArea;

    enabled = true;
    // Refreshes are repeated because one that falls inside the throttle interval changes nothing;
    // 150 ms is longer than that interval.
    ASSERT_TRUE (pumpUntil ([&]
        {
            section->repaintMeter();
            return section->getAdaptiveLabel().isVisible(); },
        150));
    EXPECT_EQ (section->getAdaptiveLabel().getText(), "A -1.5");
    // The readout spans y 37 to 49 and so overlaps the bars, which start at 40. That is how it can
    // appear without moving them.
    EXPECT_EQ (section->getAdaptiveLabel().getBounds(), juce::Rectangle<int> (0, 37, 101, 12));
    EXPECT_EQ (section->getMeter().getChannel (0).barArea, meterBars) << "nothing else moves";

    // Throttled: a change shows at most ten times a second.
    offset = -2.4f;
    section->repaintMeter();
    section->repaintMeter();
    // Longer than the 100 ms throttle, so the next refresh must show the new offset.
    juce::Thread::sleep (110);
    section->repaintMeter();
    EXPECT_EQ (section->getAdaptiveLabel().getText(), "A -2.4");

    enabled = false;
    juce::Thread::sleep (110);
    section->repaintMeter();
    EXPECT_FALSE (section->getAdaptiveLabel().isVisible());
}

// Guards against a non-finite adaptive drive offset being shown as "A nan" or "A inf".
TEST_F (MeterSectionTest, NonFiniteAdaptiveOffsetShowsDashes)
{
    auto section = makeSection ("drive");
    float offset = NAN;
    section->setAdaptiveDriveSources ([]
        { return true; },
        [&]
        { return offset; });
    for (const auto value : { NAN, INFINITY, -INFINITY, -1.5f })
    {
        offset = value;
        // Passing true has to get past the throttle, as the four values follow each other without
        // a wait. The finite value comes last to show that the dashes go away again.
        section->updateValueDisplay (true);
        EXPECT_EQ (section->getAdaptiveLabel().getText(), std::isfinite (value) ? "A -1.5" : "A ---") << value;
        EXPECT_TRUE (section->getAdaptiveLabel().isVisible());
    }
}

TEST_F (MeterSectionTest, RowToggleArrowAppearsOnlyWithACallback)
{
    auto section = makeSection ("drive");
    EXPECT_FALSE (section->getRowToggle().isVisible());
    int clicks = 0;
    section->setRowToggleCallback ([&]
        { ++clicks; });
    EXPECT_TRUE (section->getRowToggle().isVisible());
    EXPECT_FALSE (section->getRowToggle().isPointingUp());
    // Flush with the right edge, 101 - 24 = 77, and centred on the 20 px title row, hence the -2.
    EXPECT_EQ (section->getRowToggle().getBounds(), juce::Rectangle<int> (77, -2, 24, 24));
    section->getRowToggle().getToggleButton().triggerClick();
    // triggerClick posts the click as a message, so it arrives only once the loop is pumped.
    pump (5);
    EXPECT_EQ (clicks, 1);
    section->setRowToggleCallback ({});
    EXPECT_FALSE (section->getRowToggle().isVisible());
}

TEST_F (MeterSectionTest, RefreshCanBeSwitchedOff)
{
    auto section = makeSection ("drive");
    bool enabled = true;
    section->setAdaptiveDriveSources ([&]
        { return enabled; },
        []
        { return 2.0f; });
    enabled = false;
    section->setRefreshEnabled (false);
    // Waits out the throttle, so that only the disabled refresh can explain the label staying.
    juce::Thread::sleep (110);
    section->repaintMeter();
    EXPECT_TRUE (section->getAdaptiveLabel().isVisible()) << "no update while refreshing is off";
    section->setRefreshEnabled (true);
    section->repaintMeter();
    EXPECT_FALSE (section->getAdaptiveLabel().isVisible());
}

TEST_F (MeterSectionTest, RowSectionLaysOutHeaderBarsAndSlider)
{
    auto section = makeRowSection ("input");
    auto& meter = section->getMeter();
    EXPECT_TRUE (meter.isHorizontal());
    EXPECT_TRUE (meter.showsReadout());
    EXPECT_EQ (section->getTitleLabel().getX(), 32);
    EXPECT_EQ (meter.getChannel (0).barArea, juce::Rectangle<int> (43, 25, 257, 20));
    EXPECT_EQ (meter.getChannel (1).barArea, juce::Rectangle<int> (43, 49, 257, 20));
    EXPECT_EQ (meter.getChannel (0).readoutArea, juce::Rectangle<int> (0, 25, 43, 20));
    // The slider's middle, 35 + 12 = 47, falls in the middle of the gap between the bars, which
    // runs from 45 to 49.
    EXPECT_EQ (section->getSlider()->getBounds(), juce::Rectangle<int> (65, 35, 235, 24));
    EXPECT_EQ (section->getSlider()->getSliderStyle(), juce::Slider::LinearHorizontal);

    const auto title = section->getTitleLabel().getBounds();
    // The title starts at 32, so the value follows 5 px after its end.
    EXPECT_EQ (section->getValueLabel().getX(), title.getWidth() + 37) << "the value beside the title";

    EXPECT_FALSE (section->getDismissButton().isVisible());
    section->setRowDismissCallback ([] {});
    EXPECT_TRUE (section->getDismissButton().isVisible());
    EXPECT_TRUE (section->getDismissButton().isPointingUp());
    EXPECT_EQ (section->getDismissButton().getBounds(), juce::Rectangle<int> (273, -2, 24, 24));
}

TEST_F (MeterSectionTest, NarrowRowDropsTheAdaptiveReadoutFirstThenNarrowsTheTitle)
{
    auto section = makeRowSection ("drive", 300);
    section->setCallbacks ([]
        { return true; },
        []
        { return -12.3f; },
        "ADAPT DRIVE");
    ASSERT_TRUE (section->getAdaptiveLabel().isVisible());
    EXPECT_FALSE (section->getAdaptiveLabel().getBounds().isEmpty()) << "room for all three";
    // The title's width with room to spare, the reference for both narrower sizes below.
    const auto fullTitle = section->getTitleLabel().getWidth();

    section->setSize (150, 80);
    EXPECT_TRUE (section->getAdaptiveLabel().getBounds().isEmpty()) << "the adaptive readout goes first";
    EXPECT_EQ (section->getTitleLabel().getWidth(), fullTitle);

    section->setSize (100, 80);
    EXPECT_LT (section->getTitleLabel().getWidth(), fullTitle) << "then the title narrows";
    EXPECT_GT (section->getValueLabel().getWidth(), 0);
}

TEST_F (MeterSectionTest, ReductionSectionsUseTheZeroToTwentyScale)
{
    // Built directly because makeRowSection passes false for the two flags set here. The level
    // sources can stay empty, as only the scale is read.
    MeterRowSectionWithSlider drive ("DRIVE", *processor, {}, {}, {}, {}, {}, {}, &parameters(), "drive", true, true, true);
    EXPECT_EQ (drive.getMeter().getMinDb(), 0.0f);
    EXPECT_EQ (drive.getMeter().getMaxDb(), 20.0f);
    EXPECT_TRUE (drive.getMeter().isInverted());
    auto input = makeRowSection ("input");
    EXPECT_EQ (input->getMeter().getMinDb(), -100.0f);
    EXPECT_EQ (input->getMeter().getMaxDb(), 6.0f);
}
