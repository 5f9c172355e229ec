#include "ui/foundation/widgets/FrostedGlassCard.h"
#include "ui/foundation/widgets/HorizontalButtonWDualToggle.h"
#include "ui/foundation/widgets/InnerColumnComponent.h"
#include "ui/foundation/widgets/NavigationCardButton.h"

#include <benchmark/benchmark.h>

namespace
{
/** What a drawer's frosted card lies over: colour and texture that the blur has to work on. */
class Backdrop : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4E198E), r.getTopLeft(), juce::Colour (0xFF0A0A0A), r.getBottomRight(), false));
        g.fillRect (r);
        g.setColour (juce::Colour (0x40FFFFFF));

        for (int y = 0; y < getHeight(); y += 24)
            g.fillRect (0, y, getWidth(), 2);
    }
};

/** Paints the component as its parent would, but every time (no cached image). */
void paintOnce (juce::Component& c, juce::Image& target)
{
    juce::Graphics g (target);
    g.fillAll (juce::Colours::transparentBlack);
    c.paintEntireComponent (g, true);
}
} // namespace

// A drawer opening: the card captures 420 x 800 of what lies behind it, blurs it and paints
// itself once. Must stay well under 8 ms.
static void frostedCardCaptureAndFirstPaint (benchmark::State& state)
{
    Backdrop backdrop;
    backdrop.setSize (420, 800);
    FrostedGlassCard card;
    backdrop.addAndMakeVisible (card);
    card.setBounds (backdrop.getLocalBounds());
    juce::Image target (juce::Image::ARGB, 420, 800, true);

    for (auto _ : state)
    {
        card.captureBackground (&backdrop, card.getBounds());
        paintOnce (card, target);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
}
BENCHMARK (frostedCardCaptureAndFirstPaint)->Unit (benchmark::kMillisecond);

// One repaint of a selected, pulsing navigation card with its side toggle. Under 0.5 ms.
static void navigationCardPaint (benchmark::State& state)
{
    NavigationCardButton card ("graphs");
    card.setSize (220, 84);
    card.setTexts ("Graphs", "Waveform, spectrum and loudness views of the signal path", "", "");
    card.setToggleState (true, juce::dontSendNotification);
    card.activityPulse = 0.5f;
    card.updateLayout();
    juce::Image target (juce::Image::ARGB, 220, 84, true);

    for (auto _ : state)
    {
        paintOnce (card, target);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
}
BENCHMARK (navigationCardPaint)->Unit (benchmark::kMicrosecond);

// One repaint of the top bar's preset bar with every zone and the slot row. Under 0.5 ms.
static void presetBarPaint (benchmark::State& state)
{
    HorizontalButtonWDualToggle bar ("Mastering Bus Default");
    bar.setSize (400, 34);
    bar.setFontHeight (16.0f);
    bar.setLeadingToggleEnabled (true);
    bar.setUpToggleEnabled (true);
    bar.setDownToggleEnabled (true);
    bar.setSlotRowEnabled (true);
    bar.setSelectedSlot (1);
    bar.setSlotFilled (0, true);
    juce::Image target (juce::Image::ARGB, 400, 34, true);

    for (auto _ : state)
    {
        paintOnce (bar, target);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
}
BENCHMARK (presetBarPaint)->Unit (benchmark::kMicrosecond);

/** A control-panel column: eight knobs and four toggle rows, in id order. */
void fillKnobColumn (InnerColumnComponent& column)
{
    juce::StringArray ids;

    for (int i = 0; i < 8; ++i)
    {
        auto knob = std::make_unique<RotaryKnobContainer> ("Knob " + juce::String (i));
        knob->setRotaryRange (0.1, 100.0, 0.1);
        column.addKnobRow (std::move (knob), "knob" + juce::String (i));
        ids.add ("knob" + juce::String (i));
    }

    for (int i = 0; i < 4; ++i)
    {
        column.addToggleRow (std::make_unique<ToggleButtonContainer> ("Toggle row " + juce::String (i)), "toggle" + juce::String (i));
        ids.add ("toggle" + juce::String (i));
    }

    column.setRowIds (ids);
    column.setSize (160, column.preferredHeight());
    column.setVisible (true);
}

// One repaint of a control-panel column of eight knobs and four toggle rows after every knob's
// value moved (as under automation of all of them): as the window repaints, only the knobs'
// areas are drawn, each knob drawing itself again over the card. Under 1 ms.
static void knobColumnRepaint (benchmark::State& state)
{
    InnerColumnComponent column;
    fillKnobColumn (column);
    juce::Image target (juce::Image::ARGB, column.getWidth(), column.getHeight(), true);
    paintOnce (column, target);

    juce::RectangleList<int> knobAreas;
    for (int i = 0; i < 8; ++i)
        knobAreas.add (column.findKnobRow ("knob" + juce::String (i))->getBounds());

    double value = 1.0;

    for (auto _ : state)
    {
        value = value > 90.0 ? 1.0 : value + 1.3;
        for (int i = 0; i < 8; ++i)
            column.findKnobRow ("knob" + juce::String (i))->setValue (value + i);

        juce::Graphics g (target);
        g.reduceClipRegion (knobAreas);
        g.fillAll (juce::Colours::transparentBlack);
        column.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
}
BENCHMARK (knobColumnRepaint)->Unit (benchmark::kMicrosecond);

// The same column painted from nothing, as after a theme change: the card and every row drawn
// again. Happens once per change, not per frame.
static void knobColumnFirstPaint (benchmark::State& state)
{
    InnerColumnComponent column;
    fillKnobColumn (column);
    juce::Image target (juce::Image::ARGB, column.getWidth(), column.getHeight(), true);
    int i = 0;

    for (auto _ : state)
    {
        column.setCardCached (true); // drops the card's image
        column.setBorderThickness (1.4f + 0.01f * (float) (++i % 2));
        for (auto* row : column.getChildren())
            for (auto* part : row->getChildren())
                part->repaint();

        paintOnce (column, target);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
}
BENCHMARK (knobColumnFirstPaint)->Unit (benchmark::kMicrosecond);
