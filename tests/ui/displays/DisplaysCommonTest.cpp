/*
 * Exercises the shared parts of the displays: typed-number parsing, the relative drag slider and
 * its thin look, panel painting, the cached pixel layer, colour arithmetic and the plane composer.
 * Slider tests hand made-up mouse events straight to the slider, then read its value or, through
 * HostView, the gesture and value events reaching the parameter. Painting tests render into
 * in-memory ARGB images and check chosen pixels or compare with a picture drawn a plainer way in
 * the same test. The cache and composer keep state between calls, so the order of draws inside
 * those tests is part of what is checked.
 */
#include "../widgets/WidgetTestSupport.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/displays/common/CachedPixelLayer.h"
#include "ui/displays/common/ControlPanelPaint.h"
#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/common/MiniSliderLnF.h"
#include "ui/displays/common/PlaneComposer.h"
#include "ui/displays/common/RelativeDragSlider.h"
#include "ui/displays/common/ThinLineRaster.h"
#include "ui/displays/common/TypedValueCommit.h"
#include "ui/foundation/SliderAndComboAttachments.h"

#include <cmath>
#include <iterator>
#include <vector>

using namespace WidgetTest;

namespace
{
/** Records what the host would see of one parameter: gesture brackets and written values. */
struct HostView : juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction, so the parameter must outlive this object, and
    // only events raised during its lifetime are recorded.
    explicit HostView (juce::AudioProcessorParameter& p)
        : parameter (p) { parameter.addListener (this); }
    ~HostView() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float v) override
    {
        // The value itself is dropped; what matters is whether the write fell between a begin and
        // an end, which gestureOpen tracks from the last gesture callback.
        events.push_back (juce::String ("value ") + (gestureOpen ? "in" : "outside"));
        juce::ignoreUnused (v);
    }
    void parameterGestureChanged (int, bool starting) override
    {
        events.push_back (starting ? "begin" : "end");
        gestureOpen = starting;
    }

    /** The events with consecutive repeats of one value line folded into one. */
    juce::StringArray folded() const
    {
        juce::StringArray out;
        // Only value lines fold: begin, value in, value in, end becomes begin, value in, end, so a
        // test need not know how many writes a drag makes. Two begins in a row both stay, which
        // keeps a nested gesture visible.
        for (auto& e : events)
            if (out.isEmpty() || out[out.size() - 1] != e || ! e.startsWith ("value"))
                out.add (e);
        return out;
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<juce::String> events;
    bool gestureOpen = false;
};

// Takes the pointer's current x first and the x of the press second; the drag distance is x -
// downX. Both points share y = 5, so there is no vertical movement.
juce::MouseEvent event (juce::Component& c, float x, float downX, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return mouseEventAt (c, { x, 5.0f }, { downX, 5.0f }, mods);
}

// A span of 360 in steps of 0.1, starting at 0. The drag tests expect 2 units per pixel from it,
// which does not follow from the 100 px width.
void configureYaw (RelativeDragSlider& slider)
{
    slider.setRange (-180.0, 180.0, 0.1);
    slider.setValue (0.0, juce::dontSendNotification);
    slider.setSize (100, 20);
}
} // namespace

TEST (DisplaysCommon, TypedValuesAreReadFromTheirStartAndRejectedWithoutADigitOrWhenNotFinite)
{
    struct Case
    {
        const char* text;
        bool accepted;
        double value;
    };
    // "1e999" and "-1e999" do contain digits but overflow a double to infinity, so they exercise
    // the finiteness rule rather than the digit rule. "12.5 dB" shows that text after the number
    // is ignored.
    const Case cases[] = {
        { "-120", true, -120.0 },
        { "  45  ", true, 45.0 },
        { "12.5 dB", true, 12.5 },
        { "+3e1", true, 30.0 },
        { "x5", true, 0.0 }, // a digit, but no number at the start: reads 0
        { "abc", false, 0.0 },
        { "", false, 0.0 },
        { "inf", false, 0.0 },
        { "-infinity", false, 0.0 },
        { "nan", false, 0.0 },
        { "1e999", false, 0.0 },
        { "-1e999", false, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto v = parseTypedValue (c.text);
        EXPECT_EQ (v.has_value(), c.accepted) << c.text;
        // The second test of has_value() keeps a wrongly rejected text from dereferencing an empty
        // optional; the failure is already reported by the line above.
        if (c.accepted && v.has_value())
            EXPECT_DOUBLE_EQ (*v, c.value) << c.text;
    }
}

TEST (DisplaysCommon, ACommittedValueIsClampedAndARejectedOneLeavesTheSliderAlone)
{
    RelativeDragSlider slider;
    configureYaw (slider);
    // Starts at 12 rather than 0, so a rejected text that was nevertheless written as 0 would be
    // noticed.
    slider.setValue (12.0, juce::dontSendNotification);

    EXPECT_FALSE (commitTypedValue (slider, "abc"));
    EXPECT_FALSE (commitTypedValue (slider, "1e999"));
    EXPECT_DOUBLE_EQ (slider.getValue(), 12.0);

    // Clamping still counts as a commit: 500 returns true and lands on the upper limit of 180,
    // just as -999 lands on -180 below.
    EXPECT_TRUE (commitTypedValue (slider, "500"));
    EXPECT_DOUBLE_EQ (slider.getValue(), 180.0);
    EXPECT_TRUE (commitTypedValue (slider, "-120"));
    EXPECT_DOUBLE_EQ (slider.getValue(), -120.0);
    EXPECT_TRUE (commitTypedValue (slider, "-999"));
    EXPECT_DOUBLE_EQ (slider.getValue(), -180.0);
}

TEST (DisplaysCommon, ADragMovesByTheDistanceTravelledAndShiftSlowsItDown)
{
    struct Case
    {
        float downX, x;
        bool shift;
        double start, expected;
    };
    // Worked at 2 units per pixel: with shift, 90 px gives 180 x 0.22 = 39.6; from 50 to 5 is -45
    // px, so -90; from 50 to 200 is +300 on top of 100, which stops at 180.
    const Case cases[] = {
        { 10.0f, 100.0f, false, 0.0, 180.0 }, // 90 px = half of the 360 span
        { 10.0f, 100.0f, true, 0.0, 39.6 }, // 0.22 of it
        { 50.0f, 5.0f, false, 0.0, -90.0 },
        { 50.0f, 200.0f, false, 100.0, 180.0 }, // clamped
        { 80.0f, 80.0f, false, -33.0, -33.0 }, // the press alone moves nothing
    };

    for (const auto& c : cases)
    {
        RelativeDragSlider slider;
        configureYaw (slider);
        slider.setValue (c.start, juce::dontSendNotification);
        const auto mods = c.shift ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)
                                  : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // The press reports x equal to downX and carries no shift. The slow-down therefore has to
        // be taken from the modifiers of the drag event, not from those of the press.
        slider.mouseDown (event (slider, c.downX, c.downX));
        EXPECT_DOUBLE_EQ (slider.getValue(), c.start) << "no jump to the pointer";
        slider.mouseDrag (event (slider, c.x, c.downX, mods));
        // Half of the 0.1 step is 0.05, so the tolerance allows for snapping to the nearest step
        // and little more.
        EXPECT_NEAR (slider.getValue(), c.expected, 0.051) << c.downX << " -> " << c.x;
        slider.mouseUp (event (slider, c.x, c.downX));
    }
}

TEST (DisplaysCommon, AnEmptyRangeOrADisabledSliderIgnoresDrags)
{
    RelativeDragSlider slider;
    // The span is 1e-12 and the slider's initial 0 is pulled up to 5 by the range. A drag scaled
    // by so small a span must still leave a finite value at 5.
    slider.setRange (5.0, 5.0 + 1.0e-12, 0.0);
    slider.mouseDown (event (slider, 0.0f, 0.0f));
    slider.mouseDrag (event (slider, 90.0f, 0.0f));
    EXPECT_NEAR (slider.getValue(), 5.0, 1.0e-9);
    slider.mouseUp (event (slider, 90.0f, 0.0f));

    RelativeDragSlider disabled;
    configureYaw (disabled);
    disabled.setEnabled (false);
    // Calling the handler directly bypasses the framework's own event delivery, so the slider
    // itself has to refuse the press. A gesture begun here would show in isDragGestureActive(),
    // and the 90 px drag would otherwise move the value by 180.
    disabled.mouseDown (event (disabled, 0.0f, 0.0f));
    EXPECT_FALSE (disabled.isDragGestureActive());
    disabled.mouseDrag (event (disabled, 90.0f, 0.0f));
    EXPECT_DOUBLE_EQ (disabled.getValue(), 0.0);
}

TEST (DisplaysCommon, ADragIsOneGestureAndATypedValueOrDoubleClickOneCompleteGesture)
{
    // Guards against the relative drag skipping the framework's mouse-down and so writing the
    // parameter with no gesture around it.
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();
    auto* yaw = state.getParameter ("spectrogram_yaw");
    // ASSERT rather than EXPECT, because yaw is dereferenced below and the test has to end here if
    // the id is unknown.
    ASSERT_NE (yaw, nullptr);

    RelativeDragSlider slider;
    configureYaw (slider);
    // Declared after the processor and the slider, so it is destroyed before both of the objects
    // it connects.
    auto link = makeSliderAttachment (state, "spectrogram_yaw", slider);
    ASSERT_NE (link, nullptr);
    // Counts the slider's own drag callbacks beside the host's view: client code that sets them
    // must see one start and one end per drag while the attachment is connected too.
    int uiStarts = 0, uiEnds = 0;
    slider.onDragStart = [&]
    { ++uiStarts; };
    slider.onDragEnd = [&]
    { ++uiEnds; };

    {
        // Each block makes its own HostView, so every list starts empty and holds the events of
        // one interaction only.
        HostView host (*yaw);
        slider.mouseDown (event (slider, 10.0f, 10.0f));
        slider.mouseDrag (event (slider, 20.0f, 10.0f));
        slider.mouseDrag (event (slider, 40.0f, 10.0f));
        slider.mouseUp (event (slider, 40.0f, 10.0f));
        EXPECT_EQ (host.folded(), juce::StringArray ({ "begin", "value in", "end" }));
        // The parameter stores a normalised 0 to 1 value, so it is converted back to the slider's
        // units before the two are compared, with a little room for rounding on the way.
        EXPECT_NEAR (yaw->convertFrom0to1 (yaw->getValue()), slider.getValue(), 0.06);
        EXPECT_EQ (uiStarts, 1);
        EXPECT_EQ (uiEnds, 1);
    }
    {
        HostView host (*yaw);
        EXPECT_TRUE (commitTypedValue (slider, "-45"));
        EXPECT_EQ (host.folded(), juce::StringArray ({ "begin", "value in", "end" }));
        EXPECT_NEAR (yaw->convertFrom0to1 (yaw->getValue()), -45.0, 0.06);
    }
    {
        // As the window system delivers it: press, release, press, double-click, release.
        HostView host (*yaw);
        // The slider still stands at -45 from the block above, so the reset has something to
        // write. The first press and release give begin, end with no value; the second press opens
        // the gesture in which the double-click writes the default, and the last release closes
        // it. A double-click that always opened its own gesture would show begin twice in a row.
        slider.mouseDown (event (slider, 30.0f, 30.0f));
        slider.mouseUp (event (slider, 30.0f, 30.0f));
        slider.mouseDown (event (slider, 30.0f, 30.0f));
        slider.mouseDoubleClick (event (slider, 30.0f, 30.0f));
        slider.mouseUp (event (slider, 30.0f, 30.0f));
        const auto defaultYaw = yaw->convertFrom0to1 (yaw->getDefaultValue());
        EXPECT_NEAR (slider.getValue(), defaultYaw, 0.06);
        EXPECT_NEAR (yaw->convertFrom0to1 (yaw->getValue()), defaultYaw, 0.06);
        const auto events = host.folded();
        EXPECT_EQ (events.joinIntoString (","), "begin,end,begin,value in,end") << "no nested or open-ended gesture";
    }
    {
        // A double-click handed over alone (no preceding press) brackets itself.
        slider.setValue (20.0, juce::sendNotificationSync);
        // Attached after the synchronous jump to 20, so that write is not in the list and the one
        // value seen comes from the double-click.
        HostView host (*yaw);
        slider.mouseDoubleClick (event (slider, 30.0f, 30.0f));
        EXPECT_EQ (host.folded(), juce::StringArray ({ "begin", "value in", "end" }));
    }
}

TEST (DisplaysCommon, TheThinLookFillsFromTheCentreInTheSignsColour)
{
    MiniSliderLnF look;
    struct Case
    {
        double value;
        int probeX; // a track pixel between the centre and the thumb
        // Points at the theme slot instead of holding a colour, so the colour is read when the
        // check runs.
        const Theme::ColourSlot* fill;
    };
    // On a 200 px slider spanning -180 to 180 the centre value 0 lies near x = 100 and the thumb
    // near 50 or 150, so 70 and 130 fall on the filled stretch between them.
    const Case cases[] = { { -90.0, 70, &DisplayColours::sliderFillNegative }, { 90.0, 130, &DisplayColours::sliderFillPositive } };

    for (const auto& c : cases)
    {
        RelativeDragSlider slider;
        slider.setRange (-180.0, 180.0);
        slider.setBounds (0, 0, 200, 20);
        slider.setLookAndFeel (&look);
        // The centre is set on the slider and not on the look, which is why one look can serve a
        // new slider in each case.
        MiniSliderLnF::setCentreValue (slider, 0.0);
        slider.setValue (c.value, juce::dontSendNotification);

        const auto image = snapshot (slider);
        const auto track = pixel (image, c.probeX, 10);
        const juce::Colour expected = *c.fill;
        EXPECT_NEAR (track.getRed(), expected.getRed(), 40) << c.value;
        EXPECT_NEAR (track.getBlue(), expected.getBlue(), 40) << c.value;
        EXPECT_GT (track.getAlpha(), 150) << c.value;
        // The other side of the centre is bare track.
        const auto otherSide = pixel (image, 200 - c.probeX, 10);
        // The probe mirrored about the centre (70 becomes 130 and the reverse) must stay faint. A
        // fill starting at the left end instead of the centre would colour it in the +90 case.
        EXPECT_LT (otherSide.getAlpha(), 80) << c.value;
        // The look belongs to the test and not to the slider, so the slider's reference to it is
        // dropped once the case is done.
        slider.setLookAndFeel (nullptr);
    }
}

TEST (DisplaysCommon, ADisabledThinSliderDrawsFainter)
{
    MiniSliderLnF look (0.45f);
    RelativeDragSlider slider;
    slider.setRange (0.0, 360.0);
    slider.setBounds (0, 0, 200, 20);
    slider.setLookAndFeel (&look);
    // The middle of 0 to 360 puts the thumb at x = 100, the pixel read both before and after
    // disabling.
    slider.setValue (180.0, juce::dontSendNotification);

    const auto enabledThumb = pixel (snapshot (slider), 100, 10);
    slider.setEnabled (false);
    const auto disabledThumb = pixel (snapshot (slider), 100, 10);
    EXPECT_EQ (enabledThumb.getAlpha(), 255);
    // Core over ring over track, each at 0.45 of its alpha: 1 - (1 - .45)^2 (1 - .45 x 46/255).
    const auto composite = 1.0 - (1.0 - 0.45) * (1.0 - 0.45) * (1.0 - 0.45 * 46.0 / 255.0);
    // The formula gives 1 - 0.55 x 0.55 x 0.919 = 0.722, so about 184 of 255. The margin of 3
    // covers the rounding of the separate blends.
    EXPECT_NEAR ((int) disabledThumb.getAlpha(), juce::roundToInt (255.0 * composite), 3);
    slider.setLookAndFeel (nullptr);
}

TEST (DisplaysCommon, ControlPanelPaintsTheCardInsideItsRim)
{
    // Starts fully transparent, so an alpha of 0 later means the panel never touched that pixel.
    // The Graphics lives in its own block so that it is finished before pixels are read.
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (image);
        paintControlPanel (g, 120.0f, 80.0f);
    }
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0) << "rounded corner left clear";
    const auto centre = pixel (image, 60, 40);
    // 0x68 is 104, and 104 x 0.76 is about 79. The margin leaves room for the gradient's change
    // across the card.
    EXPECT_NEAR ((int) centre.getAlpha(), juce::roundToInt (0x68 * 0.76), 12) << "card gradient at 0.76 of its alpha";
    EXPECT_GT (pixel (image, 60, 0).getAlpha(), centre.getAlpha()) << "rim over the fill";

    juce::Image empty (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (empty);
        // A width of 0 must paint nothing at all, even though the height is valid.
        paintControlPanel (g, 0.0f, 4.0f);
    }
    EXPECT_EQ (pixel (empty, 2, 2).getAlpha(), 0);
}

TEST (DisplaysCommon, ACachedLayerIsRebuiltOnlyWhenItsPhysicalSizeOrColourHashChanges)
{
    CachedPixelLayer layer;
    int paints = 0;
    juce::Rectangle<int> paintedSize;
    const CachedPixelLayer::Painter painter = [&] (juce::Graphics& g, int w, int h)
    {
        ++paints;
        paintedSize = { w, h };
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, w, h);
    };

    // Imitates a view on a display of the given scale: the target has the physical size, while the
    // layer is called with the logical one and has to find the scale from the Graphics. The target
    // is new each time, so its pixels come from this draw alone, be it painted or reused.
    auto drawAt = [&] (float scale, int w, int h, juce::uint32 hash)
    {
        juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale), true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        layer.draw (g, 0, 0, w, h, hash, painter);
        return target;
    };

    const auto first = drawAt (1.0f, 40, 30, 7);
    EXPECT_EQ (paints, 1);
    EXPECT_EQ (paintedSize, juce::Rectangle<int> (40, 30)) << "painted in logical units";
    EXPECT_EQ (pixel (first, 39, 29), juce::Colours::red);

    drawAt (1.0f, 40, 30, 7);
    EXPECT_EQ (paints, 1) << "same key: reused";
    drawAt (1.0f, 40, 30, 8);
    EXPECT_EQ (paints, 2) << "colour hash changed";
    // Logical size and hash are unchanged here; only the backing grows, from 40 x 30 to 80 x 60
    // pixels.
    drawAt (2.0f, 40, 30, 8);
    EXPECT_EQ (paints, 3) << "physical size changed";
    EXPECT_EQ (layer.getImageBounds(), juce::Rectangle<int> (80, 60));
    drawAt (2.0f, 40, 30, 8);
    EXPECT_EQ (paints, 3);
    layer.invalidate();
    drawAt (2.0f, 40, 30, 8);
    EXPECT_EQ (paints, 4) << "a theme refresh drops it";
    // The empty draw must also leave the stored layer in place, which the isValid() check below
    // confirms.
    drawAt (1.0f, 0, 30, 8);
    EXPECT_EQ (paints, 4) << "an empty size draws nothing";
    EXPECT_TRUE (layer.isValid());
}

TEST (DisplaysCommon, ACachedLayerOfTheSamePhysicalSizeAtAnotherScaleIsRepainted)
{
    // 40 x 30 at 2x and 80 x 60 at 1x are both 80 x 60 pixels, laid out differently: a scale
    // change with a resize that keeps the pixels (a host keeping its window) must not reuse it.
    CachedPixelLayer layer;
    int paints = 0;
    const CachedPixelLayer::Painter painter = [&] (juce::Graphics& g, int w, int h)
    {
        ++paints;
        g.setColour (juce::Colours::red);
        g.fillRect (w - 1, 0, 1, h); // one logical pixel at the right edge
    };
    const auto drawAt = [&] (CachedPixelLayer& l, float scale, int w, int h)
    {
        juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale), true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        l.draw (g, 0, 0, w, h, 1, painter);
        return target;
    };

    drawAt (layer, 2.0f, 40, 30);
    // Same hash and same 80 x 60 pixels as the draw before, so a key made of those alone would
    // wrongly reuse the layer.
    const auto reused = drawAt (layer, 1.0f, 80, 60);
    EXPECT_EQ (paints, 2);
    CachedPixelLayer fresh;
    const auto expected = drawAt (fresh, 1.0f, 80, 60);
    for (int x = 76; x < 80; ++x)
        EXPECT_EQ (pixel (reused, x, 10), pixel (expected, x, 10)) << x;
    // At 2x the one-pixel logical edge covers physical columns 78 and 79; at 1x it covers only 79.
    // Column 78 is therefore where a reused layer would show.
    EXPECT_EQ (pixel (reused, 78, 10).getAlpha(), 0) << "no left-over of the 2x edge";
}

TEST (DisplaysCommon, ACachedLayerDrawsOnlyItsInkedPartWithTheSamePixels)
{
    // Art in two far corners of a large layer (a frame's or a grid's ink is as sparse), over a
    // ground that is not plain, at 1x and 2x.
    const CachedPixelLayer::Painter painter = [] (juce::Graphics& g, int, int)
    {
        // Fractional edges leave partly covered pixels, and translucent colours make a pixel that
        // is blended twice, or left out, differ from the reference.
        g.setColour (juce::Colour (0x9040c0ffu));
        g.fillEllipse (30.3f, 20.6f, 17.0f, 9.0f);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawLine (36.0f, 22.0f, 70.5f, 41.0f, 1.3f);
        g.setColour (juce::Colour (0x60ffa020u));
        g.fillRect (250.5f, 170.25f, 12.0f, 6.5f);
    };
    // The inked parts go straight into the target's pixels where they land one to one, so the
    // clip (none, odd rectangles, a shape with partly covered edge pixels) and an odd origin
    // are part of the comparison.
    const auto clipTo = [] (juce::Graphics& g, int clip)
    {
        // Applied after the scale, so the offset is in logical units: (3, 1) becomes 6 and 2
        // physical pixels at 2x. The clips that follow are given relative to this shifted origin.
        g.setOrigin ({ 3, 1 });
        if (clip == 1)
        {
            juce::RectangleList<int> parts;
            parts.add ({ 33, 19, 27, 9 });
            parts.add ({ 240, 165, 17, 13 });
            g.reduceClipRegion (parts);
        }
        else if (clip == 2)
        {
            juce::Path shape;
            shape.addEllipse (25.3f, 15.1f, 247.7f, 166.5f);
            g.reduceClipRegion (shape);
        }
    };
    // The first three passes run at 1x and the last three at 2x, each with clip 0, 1 and 2. Pass
    // 4, for example, is 2x with the rectangle list.
    for (int pass = 0; pass < 6; ++pass)
    {
        const auto scale = pass < 3 ? 1.0f : 2.0f;
        const auto clip = pass % 3;
        const auto w = juce::roundToInt (300.0f * scale), h = juce::roundToInt (200.0f * scale);
        const auto ground = [&]
        {
            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            // Runs from an opaque to a half-transparent colour, so blending is compared over
            // differing destination alphas as well as differing colours.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102030u), 0.0f, 0.0f, juce::Colour (0x80a06010u), (float) w, (float) h, false));
            g.fillAll();
            return image;
        };

        // As drawn before: the whole image of the art, transparent parts and all.
        auto whole = ground();
        {
            juce::Image art (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g (art);
                g.addTransform (juce::AffineTransform::scale (scale));
                painter (g, 300, 200);
            }
            juce::Graphics g (whole);
            g.addTransform (juce::AffineTransform::scale (scale));
            clipTo (g, clip);
            g.drawImage (art, juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 200.0f));
        }

        CachedPixelLayer layer;
        auto inked = ground();
        {
            juce::Graphics g (inked);
            g.addTransform (juce::AffineTransform::scale (scale));
            clipTo (g, clip);
            layer.draw (g, 0, 0, 300, 200, 1, painter);
        }
        const auto ink = layer.getInkBounds();
        // Maps a logical rectangle to the smallest whole-pixel rectangle around it, because the
        // layer reports its ink in physical pixels.
        const auto physical = [scale] (float x, float y, float rw, float rh)
        { return juce::Rectangle<float> (x, y, rw, rh).transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer(); };
        // Both rectangles lie just inside the art: the ellipse spans x 30.3 to 47.3 and the probe
        // 31 to 46. The check holds however far the layer rounds its ink bounds outwards.
        EXPECT_TRUE (ink.contains (physical (31.0f, 21.0f, 15.0f, 7.0f))) << scale;
        EXPECT_TRUE (ink.contains (physical (251.0f, 171.0f, 10.0f, 5.0f))) << scale;
        int drawnArea = 0;
        for (const auto& run : layer.getInkRuns())
        {
            EXPECT_TRUE (ink.contains (run)) << scale;
            drawnArea += run.getWidth() * run.getHeight();
        }
        // At 1x the limit is 15000 pixels, while one rectangle around both pieces of art covers
        // roughly 232 x 156, or 36000. Drawing the whole ink bounds would fail, so the runs must
        // leave out the empty middle.
        EXPECT_LT (drawnArea, w * h / 4) << scale << ": only the inked tiles";
        // Exact equality with no tolerance; ASSERT stops at the first differing pixel instead of
        // reporting thousands.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ (inked.getPixelAt (x, y).getARGB(), whole.getPixelAt (x, y).getARGB()) << scale << ", clip " << clip << ": " << x << "," << y;
    }

    // Nothing inked: nothing drawn, the layer kept.
    CachedPixelLayer blank;
    juce::Image target (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (target);
        blank.draw (g, 0, 0, 10, 10, 1, [] (juce::Graphics&, int, int) {});
    }
    // An empty picture is still a built layer: validity says that the painter has run, and the ink
    // bounds say whether there is anything to draw.
    EXPECT_TRUE (blank.isValid());
    EXPECT_TRUE (blank.getInkBounds().isEmpty());
}

// Guards against seams along the rows of inked tiles: where a layer's origin falls between
// physical pixels (1.25x with the view at an odd position), the framework resamples each part
// on its own and the parts' edges come out darker than one picture's.
TEST (DisplaysCommon, ACachedLayerOffThePhysicalPixelGridDrawsAsOnePicture)
{
    // Ink across many tiles in both directions, translucent over an opaque ground.
    const CachedPixelLayer::Painter painter = [] (juce::Graphics& g, int w, int h)
    {
        g.setColour (juce::Colour (0x9040c0ffu));
        for (int i = 0; i < 40; ++i)
            g.drawLine (0.0f, (float) i * 7.3f, (float) w, (float) h - (float) i * 5.1f, 1.3f);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.fillEllipse (20.0f, 20.0f, (float) w - 40.0f, (float) h - 40.0f);
    };
    // Origin (0, 0) stays on the pixel grid at every scale, whereas (3, 1) lands at 3.75 and 1.25
    // physical pixels at 1.25x, so both the aligned and the resampled case are compared.
    for (const auto scale : { 1.25f, 1.5f, 1.75f })
        for (const auto origin : { juce::Point<int> (0, 0), juce::Point<int> (3, 1) })
        {
            // The 8 spare pixels hold the shifted picture: the largest offset is 3 x 1.75 = 5.25,
            // so its far edges are compared too and not cut off.
            const auto w = juce::roundToInt (300.0f * scale) + 8, h = juce::roundToInt (200.0f * scale) + 8;
            const auto ground = [&]
            {
                juce::Image image (juce::Image::ARGB, w, h, true);
                juce::Graphics g (image);
                g.fillAll (juce::Colour (0xff102030u));
                return image;
            };
            auto whole = ground();
            {
                const auto pw = juce::roundToInt (300.0f * scale), ph = juce::roundToInt (200.0f * scale);
                juce::Image art (juce::Image::ARGB, pw, ph, true);
                {
                    juce::Graphics g (art);
                    // The factor comes from the rounded pixel size, so the art fills its image
                    // exactly. Here the sizes are whole anyway (375 x 250, 450 x 300 and 525 x
                    // 350), and the factor equals scale.
                    g.addTransform (juce::AffineTransform::scale ((float) pw / 300.0f, (float) ph / 200.0f));
                    painter (g, 300, 200);
                }
                juce::Graphics g (whole);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setOrigin (origin);
                g.drawImage (art, juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 200.0f));
            }
            CachedPixelLayer layer;
            auto drawn = ground();
            {
                juce::Graphics g (drawn);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setOrigin (origin);
                layer.draw (g, 0, 0, 300, 200, 1, painter);
            }
            // Seams can only arise between separately drawn parts, so with a single run the
            // comparison would prove little.
            ASSERT_GT (layer.getInkRuns().size(), 2u);
            // Counts all differing pixels, each true comparison adding 1, so a failure shows how
            // widespread the difference is.
            int differ = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differ += drawn.getPixelAt (x, y).getARGB() != whole.getPixelAt (x, y).getARGB();
            EXPECT_EQ (differ, 0) << "scale " << scale << ", origin " << origin.x << "," << origin.y;
        }
}

TEST (DisplaysCommon, ColourHashesWrapAndJoin)
{
    EXPECT_EQ (ColourHash::product ({ 0xFFFFFFFFu, 0xFFFFFFFFu }), 1u) << "(2^32 - 1)^2 mod 2^32";
    // 0x10000 squared is 2^32, which wraps to 0 in 32 bits.
    EXPECT_EQ (ColourHash::product ({ 0x10000u, 0x10000u }), 0u);
    // The expected value is an exclusive or: F0 with 0F gives FF and F0 with F0 gives 00. A plain
    // or would give FFF0FFF0.
    EXPECT_EQ (ColourHash::join ({ 0xF0F0F0F0u, 0x0FF00FF0u }), 0xFF00FF00u);
    // 0x80 is 128, and half of it is 64. The next two lines show that the scaled alpha is held
    // within 0 to 255 rather than wrapping.
    EXPECT_EQ (DisplayColours::withAlphaScaled (juce::Colour (0x80FFFFFFu), 0.5f).getAlpha(), 64);
    EXPECT_EQ (DisplayColours::withAlphaScaled (juce::Colour (0xFFFFFFFFu), 2.0f).getAlpha(), 255);
    EXPECT_EQ (DisplayColours::withAlphaScaled (juce::Colour (0xFFFFFFFFu), -1.0f).getAlpha(), 0);
}

namespace
{
/** A sparse alpha plane: runs of lines' alphas (a few full) over mostly empty rows. */
void scatterAlphas (std::vector<std::uint8_t>& plane, int width, juce::Rectangle<int> within, juce::Random& random)
{
    // Runs may overlap, the later one overwriting the earlier. Row and column start inside the
    // given rectangle, which must not be empty.
    for (int run = 0; run < 60; ++run)
    {
        const auto y = within.getY() + random.nextInt (within.getHeight());
        const auto x = within.getX() + random.nextInt (within.getWidth());
        const auto length = 1 + random.nextInt (40);
        // Cut at the rectangle's right edge, so no ink lands outside the region the caller is
        // going to compose. The plane is indexed with the full width as its stride, without row
        // padding.
        for (int i = x; i < juce::jmin (x + length, within.getRight()); ++i)
            plane[(size_t) (y * width + i)] = (std::uint8_t) (random.nextInt (4) == 0 ? 255 : random.nextInt (256));
    }
}

// Both images must have the same size, since b is read at a's coordinates. On a mismatch the first
// differing position, row by row, is appended to where.
bool planeLayersMatch (const juce::Image& a, const juce::Image& b, juce::String& where)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
            {
                where << x << "," << y;
                return false;
            }
    return true;
}
} // namespace

// The planes' compose that skips empty pixels and clears only what the last frames inked must
// leave the layer and planes exactly as the line drawer's own compose does, frame after frame:
// odd region edges, regions that shrink (the old lines cleared), grow, and miss an old span.
TEST (DisplaysCommon, PlaneComposeMatchesTheLineDrawersComposeFrameAfterFrame)
{
    constexpr int w = 203, h = 57;
    const juce::Rectangle<int> frames[] = { { 3, 2, 190, 50 }, { 17, 9, 61, 20 }, { 0, 0, 203, 57 }, { 101, 30, 33, 11 }, { 5, 4, 150, 40 } };
    for (const auto gradient : { false, true })
    {
        juce::Image reference (juce::Image::ARGB, w, h, true), composed (juce::Image::ARGB, w, h, true);
        std::vector<std::uint8_t> referenceBack ((size_t) (w * h)), referenceFront ((size_t) (w * h));
        // One composer stays with one layer through all frames, because what it clears depends on
        // what it inked there before. A new one per frame would not test that memory.
        PlaneComposer composer;
        // Fixed seeds make a failing pattern repeat on every run.
        juce::Random random (gradient ? 31 : 29);
        // Empty before the first frame, so the union below is then just that frame's own ink.
        juce::Rectangle<int> lastInk;
        const auto table = ThinLineRaster::makeGradientTable (juce::ColourGradient (juce::Colour (0xff3050e0u), 0.0f, 0.0f, juce::Colour (0xffe040a0u), 200.0f, 50.0f, false));
        for (size_t frame = 0; frame < std::size (frames); ++frame)
        {
            const auto ink = frames[frame];
            std::fill (referenceBack.begin(), referenceBack.end(), (std::uint8_t) 0);
            std::fill (referenceFront.begin(), referenceFront.end(), (std::uint8_t) 0);
            scatterAlphas (referenceBack, w, ink, random);
            scatterAlphas (referenceFront, w, ink, random);
            // Composing clears the planes it reads, so each side works on its own copy of the same
            // alphas.
            auto back = referenceBack, front = referenceFront;
            // As the views call it: this frame's reach with the last one's, which it clears;
            // once only this frame's, so that the last frame's lines outside it stay.
            const auto region = frame == 3 ? ink : ink.getUnion (lastInk);
            {
                // The pixel access ends with this block, before the two images are compared
                // through getPixelAt.
                juce::Image::BitmapData r (reference, juce::Image::BitmapData::readWrite), c (composed, juce::Image::BitmapData::readWrite);
                if (gradient)
                {
                    // The gradient form takes a single plane, which is why the front planes are
                    // compared only in the colours pass.
                    ThinLineRaster::composeGradient (referenceBack.data(), r, table, { 4.5f, 2.0f }, { 190.0f, 51.5f }, region);
                    composer.composeGradient (back.data(), c, table, { 4.5f, 2.0f }, { 190.0f, 51.5f }, region);
                }
                else
                {
                    ThinLineRaster::composeColours (referenceBack.data(), juce::Colour (0xff20c0a0u), referenceFront.data(), juce::Colour (0x80ff6030u), r, region);
                    composer.composeColours (back.data(), juce::Colour (0xff20c0a0u), front.data(), juce::Colour (0x80ff6030u), c, region);
                }
            }
            // Also updated after the narrow frame 3, so frame 4 composes only its own reach and
            // frame 3's. Lines of the full-size frame 2 outside that stay in the layer, and the
            // composer must leave them exactly as the reference does.
            lastInk = ink;
            juce::String where;
            ASSERT_TRUE (planeLayersMatch (reference, composed, where)) << (gradient ? "gradient" : "colours") << ", ink " << ink.toString() << ": at " << where;
            EXPECT_EQ (back, referenceBack) << "the planes cleared where composed, " << ink.toString();
            if (! gradient)
                EXPECT_EQ (front, referenceFront) << ink.toString();
        }

        // Something else drew into the layer: after invalidate() every empty pixel of the region is cleared.
        reference.clear (reference.getBounds(), juce::Colours::red);
        composed.clear (composed.getBounds(), juce::Colours::red);
        // The red fill did not go through the composer, so its record of inked spans no longer
        // describes the layer. Without this call it could skip the red pixels as already empty.
        composer.invalidate();
        std::fill (referenceBack.begin(), referenceBack.end(), (std::uint8_t) 0);
        std::fill (referenceFront.begin(), referenceFront.end(), (std::uint8_t) 0);
        auto back = referenceBack, front = referenceFront;
        {
            juce::Image::BitmapData r (reference, juce::Image::BitmapData::readWrite), c (composed, juce::Image::BitmapData::readWrite);
            // With empty planes white appears nowhere: the 70 x 30 region must turn transparent
            // while the red around it stays. The gradient pass runs this too, so there the
            // composer changes from one form to the other.
            ThinLineRaster::composeColours (referenceBack.data(), juce::Colours::white, referenceFront.data(), juce::Colours::white, r, { 9, 3, 70, 30 });
            composer.composeColours (back.data(), juce::Colours::white, front.data(), juce::Colours::white, c, { 9, 3, 70, 30 });
        }
        juce::String where;
        EXPECT_TRUE (planeLayersMatch (reference, composed, where)) << "after invalidate, at " << where;
    }
}
