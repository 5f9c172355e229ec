#include "ParameterHost.h"
#include "WidgetTestSupport.h"

#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/RotaryKnobContainer.h"

#include <cmath>
#include <thread>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

using namespace WidgetTest;

namespace
{
class RotaryKnobContainerTest : public WidgetFixture
{
};

/** Types into the read-out and presses Return, as a user does. */
void typeIntoReadout (RotaryKnobContainer& knob, const juce::String& text)
{
    auto& readout = knob.getValueLabel();
    readout.showEditor();
    auto* editor = readout.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false);
    readout.hideEditor (false);
}

/** Where the arc of a 100 px knob passes at an angle (radians clockwise from twelve o'clock). */
juce::Point<int> arcPoint (float angle)
{
    const auto inset = 11.2f * 0.5f + 1.0f;
    const auto radius = (100.0f - 2.0f * inset) * 0.5f;
    return { juce::roundToInt (50.0f + radius * std::sin (angle)), juce::roundToInt (50.0f - radius * std::cos (angle)) };
}

/** What a host sees of one parameter. */
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void reset() { changes = gestureBegins = gestureEnds = 0; }
    int changes = 0, gestureBegins = 0, gestureEnds = 0;
};
} // namespace

TEST_F (RotaryKnobContainerTest, ConstructionAndChildren)
{
    RotaryKnobContainer knob ("global threshold");
    auto& slider = knob.getSlider();

    EXPECT_EQ (knob.getValueLabel().getText(), "0.5") << "range 0 to 1, one decimal";
    EXPECT_EQ (knob.getLabelText(), "GLOBAL THRESHOLD");
    EXPECT_EQ (knob.getCaptionLabel().getName(), "KnobLabel");
    EXPECT_EQ (slider.getName(), "RotarySlider");
    EXPECT_EQ (knob.getValueLabel().getName(), "ValueLabel");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().startAngleRadians, juce::MathConstants<float>::pi * 1.2f);
    EXPECT_FLOAT_EQ (slider.getRotaryParameters().endAngleRadians, juce::MathConstants<float>::pi * 2.8f);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.01);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ (slider.getTitle(), "GLOBAL THRESHOLD") << "its accessible name";

    // Z-order: the read-out lies over the knob, so a click on the centre edits.
    EXPECT_EQ (knob.getIndexOfChildComponent (&slider), 0);
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.getValueLabel()), 2);
    EXPECT_TRUE (knob.getValueLabel().isEditableOnSingleClick());
    EXPECT_FALSE (knob.getCaptionLabel().isEditable());

    knob.setSize (100, 125);
    knob.setVisible (true);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (knob.getValueLabel().getBounds(), juce::Rectangle<int> (25, 40, 50, 20));
    EXPECT_EQ (knob.getComponentAt (50, 50), &knob.getValueLabel());

    knob.setTooltip ("Threshold of both limiters");
    for (auto* c : std::initializer_list<juce::SettableTooltipClient*> { &slider, &knob.getValueLabel(), &knob.getCaptionLabel() })
        EXPECT_EQ (c->getTooltip(), "Threshold of both limiters");

    // The sized form: everything scales with size / 100.
    RotaryKnobContainer carrier ("carrier freq", 80);
    EXPECT_FLOAT_EQ (carrier.getScale(), 0.8f);
    EXPECT_EQ (carrier.getKnobSize(), 80);
    EXPECT_EQ (carrier.getCaptionHeight(), 16);
    EXPECT_NEAR (carrier.getValueLabel().getFont().getHeight(), 18.0f * std::pow (0.8f, 0.8f), 1e-4f);
}

TEST_F (RotaryKnobContainerTest, TypedEntries)
{
    struct Case
    {
        const char* what;
        double minimum, maximum, interval;
        int decimals;
        double start;
        juce::String typed;
        double value;
        const char* shown;
    };

    const auto fiveThousandNines = juce::String::repeatedString ("9", 5000);

    const Case cases[] = {
        { "in range", 0, 1, 0.01, 1, 0.5, "0.73", 0.73, "0.7" },
        { "snapped to the step", 0, 1, 0.01, 2, 0.5, "0.734", 0.73, "0.73" },
        { "snaps to the value already set", 0, 1, 0.01, 2, 0.5, "0.503", 0.5, "0.50" },
        { "a unit after the number", 0.1, 100, 0.1, 1, 10, "12 ms", 12, "12.0" },
        { "a unit without a space", -60, 0, 0.1, 1, -10, "-3dB", -3, "-3.0" },
        { "above the range", 16, 4096, 1, 0, 100, "5000", 100, "100" },
        { "below the range", 16, 4096, 1, 0, 100, "-3", 100, "100" },
        { "not a number", 16, 4096, 1, 0, 100, "abc", 100, "100" },
        // A typo must not set the parameter to 0 just because 0 is in range.
        { "not a number, 0 in range", 0, 1, 0.01, 1, 0.5, "abc", 0.5, "0.5" },
        { "empty", 0, 1, 0.01, 1, 0.5, "", 0.5, "0.5" },
        { "NaN", 0, 1, 0.01, 1, 0.5, "nan", 0.5, "0.5" },
        { "infinity", -1e9, 1e9, 0, 1, 0.5, "inf", 0.5, "0.5" },
        { "a comma", 0, 1, 0.01, 1, 0.5, "0,3", 0.5, "0.5" },
        { "two numbers", 0, 1, 0.01, 1, 0.5, "0.3 0.4", 0.5, "0.5" },
        { "a leading point", 0, 1, 0.01, 2, 0.5, ".25", 0.25, "0.25" },
        { "decimals 0 rounds down", 20, 20000, 1, 0, 100, "4000.4", 4000, "4000" },
        { "decimals 0 rounds half up", 20, 20000, 1, 0, 100, "4000.5", 4001, "4001" },
        // Guard against exponents and digit runs too long for the framework's number reader,
        // which wraps them round into small numbers that may lie in range.
        { "an exponent past the integer limit", 0, 1, 0.01, 1, 0.5, "1e2147483648", 0.5, "0.5" },
        { "an exponent wrapping to one", 0.1, 100, 0.1, 1, 50, "1e4294967297", 50, "50.0" },
        { "a negative exponent past the limit", 0, 1, 0.01, 2, 0.5, "5e-2147483649", 0, "0.00" },
        { "five thousand digits", 0, 1e20, 0, 1, 0.5, fiveThousandNines, 0.5, "0.5" },
        { "a long number in range", 0, 1, 0.01, 2, 0.5, "0." + juce::String::repeatedString ("3", 1200), 0.33, "0.33" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RotaryKnobContainer knob ("Knob");
        knob.setRotaryRange (c.minimum, c.maximum, c.interval);
        knob.setDecimalPlaces (c.decimals);
        knob.setValue (c.start);

        typeIntoReadout (knob, c.typed);
        EXPECT_NEAR (knob.getValue(), c.value, 1e-9);
        EXPECT_EQ (knob.getValueLabel().getText(), juce::String (c.shown));
    }
}

// Guards against the unit after a typed number being checked in a string that was already freed.
TEST_F (RotaryKnobContainerTest, TheUnitIsCheckedInTextStillHeld)
{
    const auto letters = juce::String::repeatedString ("m", 1500);
#if defined(__GLIBC__)
    // Freed blocks are overwritten, so text read after its string died is no longer the unit.
    mallopt (M_PERTURB, 0xAA);
#endif
    const auto unit = RotaryKnobContainer::parseEntry ("0.25 " + letters);
    const auto notUnit = RotaryKnobContainer::parseEntry ("0.25 " + letters + "3");
    const auto shortUnit = RotaryKnobContainer::parseEntry ("12 ms");
#if defined(__GLIBC__)
    mallopt (M_PERTURB, 0);
#endif

    ASSERT_TRUE (unit.has_value());
    EXPECT_DOUBLE_EQ (*unit, 0.25);
    EXPECT_FALSE (notUnit.has_value()) << "a digit after the letters";
    ASSERT_TRUE (shortUnit.has_value());
    EXPECT_DOUBLE_EQ (*shortUnit, 12.0);
}

TEST_F (RotaryKnobContainerTest, ReadoutTextOfValues)
{
    RotaryKnobContainer knob ("Carrier freq", 80);
    knob.setRotaryRange (20.0, 20000.0, 0.1);
    knob.setDecimalPlaces (0);

    const std::pair<double, const char*> values[] = { { 4000.0, "4000" }, { 4000.4, "4000" }, { 4000.5, "4001" }, { 20.0, "20" } };
    for (const auto& [value, shown] : values)
    {
        knob.setValue (value);
        EXPECT_EQ (knob.getValueLabel().getText(), shown) << value;
    }

    knob.setValueSuffix (" Hz");
    EXPECT_EQ (knob.getSlider().getTextFromValue (20.0), "20 Hz") << "the slider's own text carries the suffix";
    EXPECT_EQ (knob.getValueLabel().getText(), "20") << "the read-out does not";

    // The display switches.
    RotaryKnobContainer bipolar ("Balance");
    bipolar.setBipolarDisplay (true);
    bipolar.setValue (0.75);
    EXPECT_EQ (bipolar.getValueLabel().getText(), "+0.50");
    bipolar.setValue (0.25);
    EXPECT_EQ (bipolar.getValueLabel().getText(), "-0.50");

    RotaryKnobContainer signedKnob ("Gain");
    signedKnob.setRotaryRange (-12.0, 12.0, 0.1);
    signedKnob.setShowPlusSign (true);
    signedKnob.setValue (3.0);
    EXPECT_EQ (signedKnob.getValueLabel().getText(), "+3.0");
    signedKnob.setValue (0.0);
    EXPECT_EQ (signedKnob.getValueLabel().getText(), "0.0");

    RotaryKnobContainer angle ("Angle");
    angle.setRotaryRange (0.0, 360.0, 1.0);
    angle.setWrapEnabled (true);
    EXPECT_DOUBLE_EQ (angle.wrapValue (370.0), 10.0);
    EXPECT_DOUBLE_EQ (angle.wrapValue (-30.0), 330.0);
    EXPECT_DOUBLE_EQ (angle.wrapValue (std::nan ("")), 0.0);
    typeIntoReadout (angle, "-90");
    EXPECT_DOUBLE_EQ (angle.getValue(), 270.0);
}

TEST_F (RotaryKnobContainerTest, CaptionFitting)
{
    // As a column places a knob row: 70 x 100, knob 70, caption row 25.
    RotaryKnobContainer threshold ("Global threshold");
    threshold.setKnobBounds (0, 0, 999, 100);
    EXPECT_EQ (threshold.getBounds(), juce::Rectangle<int> (0, 0, 70, 100));
    EXPECT_EQ (threshold.getKnobSize(), 70);
    EXPECT_EQ (threshold.getCaptionLabel().getText(), "GLOBAL\nTHRESHOLD");
    const auto shown = threshold.getCaptionLabel().getFont().getHeight();
    EXPECT_TRUE (shown == 12.0f || shown == 10.0f || shown == 8.0f) << shown;

    // Guards against the shown size, rounded up from the fitted one, overflowing the label so
    // that it wraps "THRESHOLD" onto a third line.
    EXPECT_EQ (threshold.getCaptionLabel().getBorderSize().getLeftAndRight(), 0);
    const juce::Font shownFont (shown, juce::Font::bold);
    for (const auto* line : { "GLOBAL", "THRESHOLD" })
        EXPECT_LE (shownFont.getStringWidthFloat (line), 70.0f) << line;
    EXPECT_EQ (threshold.getCaptionLabel().getY(), 75);
    EXPECT_EQ (threshold.getCaptionLabel().getHeight(), juce::jmax ((int) (shown * 2.2f), 25)) << "two lines never make it shorter";

    struct Case
    {
        const char* caption;
        int width;
        const char* shownText;
    };

    // Guards against captions broken inside words ("KANALKOPP/LUNG", "RELÂCHEME/NT") and words
    // dropped from the second line: one word shrinks whole, several break only between words.
    const Case cases[] = {
        { "Hold", 70, "HOLD" }, // fits on one line
        { "Kanalkopplung", 70, "KANALKOPPLUNG" },
        { "Oversampled", 70, "OVERSAMPLED" },
        { "Adaptive drive follow", 70, "ADAPTIVE\nDRIVE FOLLOW" },
    };

    for (const auto& c : cases)
    {
        RotaryKnobContainer knob (c.caption);
        knob.setSize (c.width, 125);
        auto& label = knob.getCaptionLabel();
        EXPECT_EQ (label.getText(), c.shownText) << c.caption;
        // Shown at a size where every line fits, so the label neither wraps nor ends in "…".
        const juce::Font font (label.getFont().getHeight(), juce::Font::bold);
        for (const auto& line : juce::StringArray::fromLines (label.getText()))
            EXPECT_LE (font.getStringWidthFloat (line), (float) label.getWidth()) << c.caption;
        EXPECT_GE (label.getFont().getHeight(), 8.0f) << "never below the floor";
    }

    // One line: the caption stands 5 px under the knob at the caption height.
    RotaryKnobContainer hold ("Hold");
    hold.setSize (100, 125);
    EXPECT_EQ (hold.getCaptionLabel().getBounds(), juce::Rectangle<int> (0, 105, 100, 20));
    EXPECT_FLOAT_EQ (hold.getCaptionLabel().getFont().getHeight(), 14.0f);

    // Each layout fits the caption, not the two lines the last one showed.
    for (int i = 0; i < 3; ++i)
        threshold.setKnobBounds (0, 0, 70, 100);
    EXPECT_EQ (threshold.getCaptionLabel().getText(), "GLOBAL\nTHRESHOLD");
    threshold.setKnobBounds (0, 0, 70, 300);
    threshold.setSize (400, 300);
    EXPECT_EQ (threshold.getCaptionLabel().getText(), "GLOBAL THRESHOLD");

    // A caption label without room, or an empty caption, is left as it is.
    RotaryKnobContainer squeezed ("Global threshold");
    squeezed.setSize (70, 70);
    EXPECT_EQ (squeezed.getCaptionLabel().getHeight(), 0);
    EXPECT_EQ (squeezed.getCaptionLabel().getText(), "GLOBAL THRESHOLD");
    EXPECT_FLOAT_EQ (squeezed.getCaptionLabel().getFont().getHeight(), 14.0f);

    RotaryKnobContainer empty ("");
    empty.getCaptionLabel().setFont (juce::Font (9.0f));
    empty.setSize (70, 100);
    EXPECT_FLOAT_EQ (empty.getCaptionLabel().getFont().getHeight(), 9.0f);
}

TEST_F (RotaryKnobContainerTest, ArcsAndPointerInTheirColours)
{
    using juce::MathConstants;
    RotaryKnobContainer knob ("Knob");
    knob.setSize (100, 125);
    knob.getValueLabel().setVisible (false); // not over the pointer at the top

    const juce::Colour track (0x4C999999), arc (0xD9C315FF), below (0xD95518FF), pointer (0xFF060010);

    // Value 0.5: the arc from 216 degrees up to twelve o'clock, the dot at the top.
    auto image = snapshot (knob);
    EXPECT_TRUE (colourNear (pixel (image, arcPoint (1.5f * MathConstants<float>::pi).x, 50), paintedOver (track, arc), 3)) << "value arc";
    EXPECT_TRUE (colourNear (pixel (image, arcPoint (0.5f * MathConstants<float>::pi).x, 50), track, 4)) << "track beyond the value";
    EXPECT_TRUE (colourNear (pixel (image, 50, arcPoint (0.0f).y), pointer, 3)) << "pointer dot";

    // Bipolar below the centre: the arc runs from the top down to the value in its own colour.
    knob.setBipolarDisplay (true);
    knob.setValue (0.2);
    image = snapshot (knob);
    const auto p = arcPoint (MathConstants<float>::twoPi * 300.0f / 360.0f);
    EXPECT_TRUE (colourNear (pixel (image, p.x, p.y), paintedOver (track, below), 3));

    // At the centre only a dot in the value colour.
    knob.setValue (0.5);
    image = snapshot (knob);
    EXPECT_TRUE (colourNear (pixel (image, 50, arcPoint (0.0f).y), paintedOver (track, arc), 3));

    // Disabled: the track only.
    knob.setBipolarDisplay (false);
    knob.setValue (1.0);
    knob.setEnabled (false);
    image = snapshot (knob);
    for (const auto degrees : { 250.0f, 300.0f, 0.0f, 60.0f })
    {
        const auto q = arcPoint (MathConstants<float>::twoPi * degrees / 360.0f);
        EXPECT_TRUE (colourNear (pixel (image, q.x, q.y), track, 4)) << degrees;
    }
}

TEST_F (RotaryKnobContainerTest, DoubleClickReturnsOnlyInsideTheRange)
{
    RotaryKnobContainer knob ("Buffer length");
    knob.setRotaryRange (16.0, 4096.0, 1.0);
    knob.setValue (100.0);
    knob.setSize (100, 125);
    knob.getSlider().mouseDoubleClick (mouseEventAt (knob.getSlider(), { 50, 80 }, { 50, 80 }));
    EXPECT_DOUBLE_EQ (knob.getValue(), 100.0) << "0.5 lies outside the range";

    ParameterHost host;
    RotaryKnobContainer attack ("Attack");
    juce::SliderParameterAttachment attachment (*host.state.getParameter ("attack"), attack.getSlider());
    attack.setSize (100, 125);
    attack.setValue (50.0);
    attack.getSlider().mouseDoubleClick (mouseEventAt (attack.getSlider(), { 50, 80 }, { 50, 80 }));
    EXPECT_NEAR (attack.getValue(), 10.0, 1e-4) << "the parameter's default";
}

TEST_F (RotaryKnobContainerTest, FollowsHostAutomationAndWritesBackWithNotification)
{
    ParameterHost host;
    HostNotifications notifications;
    host.addListener (&notifications);
    auto* parameter = host.state.getParameter ("attack");

    RotaryKnobContainer knob ("Attack");
    knob.setDecimalPlaces (1);
    knob.setSize (100, 125);
    auto attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, knob.getSlider());
    EXPECT_NEAR (knob.getSlider().getMinimum(), 0.1, 1e-6);
    EXPECT_NEAR (knob.getSlider().getMaximum(), 100.0, 1e-6);
    EXPECT_EQ (knob.getValueLabel().getText(), "10.0");

    // The host automates on the message thread: knob and read-out follow at once.
    host.automate ("attack", parameter->convertTo0to1 (42.0f));
    EXPECT_NEAR (knob.getValue(), 42.0, 1e-4);
    EXPECT_EQ (knob.getValueLabel().getText(), "42.0");

    // A typed value reaches the parameter inside a gesture the host is told about.
    notifications.reset();
    typeIntoReadout (knob, "7.26");
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 7.3f, 1e-4f);
    EXPECT_EQ (knob.getValueLabel().getText(), "7.3");
    EXPECT_GE (notifications.changes, 1);
    EXPECT_EQ (notifications.gestureBegins, 1);
    EXPECT_EQ (notifications.gestureEnds, 1);

    // A refused entry tells the host nothing.
    notifications.reset();
    typeIntoReadout (knob, "fast");
    EXPECT_EQ (notifications.changes, 0);
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 7.3f, 1e-4f);

    // A drag upwards on the knob (below the read-out) raises the value.
    notifications.reset();
    Window window (knob);
    window.press ({ 50.0f, 85.0f });
    for (int y = 84; y >= 45; y -= 3)
        window.drag ({ 50.0f, (float) y });
    window.release ({ 50.0f, 45.0f });
    pump (20);
    EXPECT_GT (parameter->convertFrom0to1 (parameter->getValue()), 7.3f + 10.0f);
    EXPECT_EQ (knob.getValueLabel().getText(), juce::String (knob.getValue(), 1));
    EXPECT_GT (notifications.changes, 1);
    EXPECT_EQ (notifications.gestureBegins, 1);
    EXPECT_EQ (notifications.gestureEnds, 1);

    attachment.reset();
    host.removeListener (&notifications);
}

// Guards against a parameter change while the user types into the read-out closing the entry
// and throwing the typed text away. The entry closes when the program loses the keyboard focus,
// which tests beside it take: it runs on the display of the "Focus" suites.
using RotaryKnobEntryFocus = RotaryKnobContainerTest;
TEST_F (RotaryKnobEntryFocus, AnEntryInProgressSurvivesHostAutomation)
{
    ParameterHost host;
    HostNotifications notifications;
    host.addListener (&notifications);
    auto* parameter = host.state.getParameter ("attack");
    auto valueOfParameter = [parameter]
    { return parameter->convertFrom0to1 (parameter->getValue()); };

    RotaryKnobContainer knob ("Attack");
    knob.setSize (100, 125);
    auto attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, knob.getSlider());
    Window window (knob);
    auto& readout = knob.getValueLabel();

    // Automation arrives from the audio thread while "55" is typed.
    readout.showEditor();
    ASSERT_NE (readout.getCurrentTextEditor(), nullptr);
    readout.getCurrentTextEditor()->setText ("55", false);
    std::thread audio ([&]
        { parameter->setValueNotifyingHost (parameter->convertTo0to1 (80.0f)); });
    audio.join();
    pump (30);
    EXPECT_NEAR (knob.getValue(), 80.0, 1e-4) << "the knob follows the host";
    ASSERT_NE (readout.getCurrentTextEditor(), nullptr) << "the entry stays open";
    EXPECT_EQ (readout.getCurrentTextEditor()->getText(), "55");

    notifications.reset();
    readout.hideEditor (false); // Return
    EXPECT_NEAR (valueOfParameter(), 55.0f, 1e-4f);
    EXPECT_EQ (readout.getText(), "55.0");
    EXPECT_EQ (notifications.gestureBegins, 1);
    EXPECT_EQ (notifications.gestureEnds, 1);

    // Opened and confirmed unchanged while the host moved the value: nothing is applied, and
    // the read-out then shows the host's value.
    readout.showEditor();
    host.automate ("attack", parameter->convertTo0to1 (20.0f));
    notifications.reset();
    readout.hideEditor (false);
    pump (20);
    EXPECT_NEAR (valueOfParameter(), 20.0f, 1e-4f);
    EXPECT_EQ (notifications.gestureBegins, 0);
    EXPECT_EQ (readout.getText(), "20.0");

    // Escape after typing: the entry is dropped and the read-out shows the held value.
    readout.showEditor();
    readout.getCurrentTextEditor()->setText ("70", false);
    host.automate ("attack", parameter->convertTo0to1 (30.0f));
    readout.hideEditor (true);
    pump (20);
    EXPECT_NEAR (valueOfParameter(), 30.0f, 1e-4f);
    EXPECT_EQ (readout.getText(), "30.0");

    attachment.reset();
    host.removeListener (&notifications);
}

TEST_F (RotaryKnobContainerTest, ThemeRefreshReappliesCaptionAndReadoutColours)
{
    RotaryKnobContainer knob ("Knee");
    knob.setSize (100, 125);
    knob.getValueLabel().showEditor();

    useBrightTheme();
    knob.refreshTheme();

    const juce::Colour readout = Theme::Colours::textPrimary;
    ASSERT_NE (readout.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (knob.getCaptionLabel().findColour (juce::Label::textColourId), readout);
    EXPECT_EQ (knob.getValueLabel().findColour (juce::Label::textColourId), readout);
    auto* editor = knob.getValueLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), readout) << "an open entry follows too";
    EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), readout);
    knob.getValueLabel().hideEditor (true);
}
