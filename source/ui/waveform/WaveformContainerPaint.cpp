/*
 * Draws the panel in two layers: a cached image with the card, emblem, grid and plot border, and
 * above it the live parts such as traces, markers and the axis hover. paintContent compares the
 * image's size, floor and style with the current ones and calls rebuildBackdrop when one differs
 * or the image was marked stale. The rebuild runs the base class's painting into the image, so
 * drawingBackdrop guards against paintContent being entered from there.
 */
#include "ui/waveform/WaveformContainer.h"

#include "ui/foundation/DirectImageDraw.h"
#include "ui/waveform/WaveformColours.h"

#include <cmath>

namespace
{
// Takes alpha as 0 to 255, so 153 is 60 percent. The cast picks JUCE's byte overload; the float
// one expects 0 to 1.
juce::Colour alpha (juce::Colour c, int a)
{
    return c.withAlpha ((juce::uint8) a);
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int nearest (float x)
{
    return (int) std::nearbyint (x);
}
} // namespace

int WaveformContainer::currentBackgroundStyle() const
{
    // Without such a choice parameter the style is 0, which draws the filled circle.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameterTree.getParameter ("backgroundStyle")))
        return choice->getIndex();
    return 0;
}

void WaveformContainer::paintBackdrop (juce::Graphics& g, int style)
{
    // The card is inset by 1.4 on each side, so a width of 400 leaves 397.2. Tiny panels are
    // clamped to 0 rather than going negative.
    const auto bw = juce::jmax ((float) getWidth() - 2.8f, 0.0f), bh = juce::jmax ((float) getHeight() - 2.8f, 0.0f);
    const auto m = juce::jmin (bw, bh);
    // The radius may not exceed half the shorter side: a card 20 high gets 10 instead of 15.
    const auto r = juce::jmin (m / 2.0f, 15.0f);
    const juce::Rectangle<float> card (1.4f, 1.4f, bw, bh);

    g.setColour (alpha (WaveformColours::panelBackdrop, 153));
    g.fillRoundedRectangle (card, r);
    g.setGradientFill (juce::ColourGradient (alpha (WaveformColours::panelGlowStart, 64), 1.4f, 1.4f, alpha (WaveformColours::panelGlowEnd, 89), bw + 1.4f, bh + 1.4f, false));
    g.fillRoundedRectangle (card, r);

    const juce::Point<float> c (bw / 2.0f + 1.4f, bh / 2.0f + 1.4f);
    const auto R = 0.45f * m;
    const juce::Colour emblem = WaveformColours::emblemColour;
    // A radial gradient's radius is the distance between its two points, here about 1.41 R. The
    // emblem therefore does not fade out fully at its edge: at distance R the alpha is still about
    // 5.6 of 19.
    g.setGradientFill (juce::ColourGradient (alpha (emblem, 19), c, alpha (emblem, 0), c + juce::Point<float> (R, R), true));

    juce::Path shape;
    // Several styles share a shape; those not listed get the card without an emblem.
    switch (style)
    {
        case 0:
        case 9:
        case 11:
        case 20:
            g.fillEllipse (c.x - R, c.y - R, 2.0f * R, 2.0f * R);
            break;
        case 1:
        case 12:
            shape.addQuadrilateral (c.x, c.y - R, c.x + R, c.y, c.x, c.y + R, c.x - R, c.y);
            g.fillPath (shape);
            break;
        case 6:
        case 17:
            // Strokes are centred on the outline, so the outer ring covers 0.925 R to 1.075 R and
            // the inner one 0.55 R to 0.65 R.
            g.drawEllipse (c.x - R, c.y - R, 2.0f * R, 2.0f * R, 0.15f * R);
            g.drawEllipse (c.x - 0.6f * R, c.y - 0.6f * R, 1.2f * R, 1.2f * R, 0.1f * R);
            break;
        case 7:
        case 18:
            for (int i = 0; i < 6; ++i)
            {
                // Starts at -90 degrees, which is the top because y grows downwards; the next
                // corner, at -30, lies to the upper right.
                const auto a = juce::degreesToRadians ((float) i * 60.0f - 90.0f);
                const juce::Point<float> p (c.x + R * std::cos (a), c.y + R * std::sin (a));
                if (i == 0)
                    shape.startNewSubPath (p);
                else
                    shape.lineTo (p);
            }
            shape.closeSubPath();
            g.fillPath (shape);
            break;
        default:
            break;
    }
}

void WaveformContainer::paintPlotFrame (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    if (! WaveformPlotPainter::hasPlot (w, h))
        return;

    const auto plot = WaveformPlotPainter::plotArea (w, h);
    const auto pw = plot.getWidth(), ph = plot.getHeight();
    const auto rp = juce::jmin (juce::jmin (pw, ph) / 2.0f, 15.0f);
    const juce::Colour background = WaveformColours::plotBackground;
    const juce::Colour outputFill = WaveformColours::waveformOutputFill;

    // The literals 65 and 40 in this method stand for the plot's left and top edge and have to
    // agree with plotArea.
    juce::ColourGradient fill (alpha (background, 87), 65.0f + pw / 2.0f, 40.0f, alpha (background, 20), 65.0f + pw / 2.0f, 40.0f + ph, false);
    fill.addColour (0.42, alpha (outputFill, 20));
    fill.addColour (1.0, alpha (background, 46));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (plot, rp);
    // A second wash fades out over the top 36 percent: with a plot 200 high it is gone 72 below
    // the top edge.
    g.setGradientFill (juce::ColourGradient (alpha (WaveformColours::waveformInputColour, 18), 65.0f + pw / 2.0f, 40.0f, alpha (outputFill, 0), 65.0f + pw / 2.0f, 40.0f + 0.36f * ph, false));
    g.fillRoundedRectangle (plot, rp);

    WaveformPlotPainter::paintGridLabelsAndLines (g, w, h, core.getFloorDb());
    g.setGradientFill (WaveformColours::cardBorderGradient (plot));
    g.drawRoundedRectangle (65.5f, 40.5f, juce::jmax (pw - 1.0f, 0.0f), juce::jmax (ph - 1.0f, 0.0f), rp, 1.4f);
}

void WaveformContainer::rebuildBackdrop (int pixelWidth, int pixelHeight, float scale, int style)
{
    backgroundImage = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
    juce::Graphics g (backgroundImage);
    // The image is sized in physical pixels while the drawing code uses component coordinates. At
    // scale 1.5 a 400 by 200 panel fills 600 by 300 pixels.
    g.addTransform (juce::AffineTransform::scale (scale));
    {
        // The base class draws its cached card; paintContent stays out while it does.
        const juce::ScopedValueSetter<bool> inBackdrop (drawingBackdrop, true);
        RoundedPanelBase::paint (g);
    }
    paintBackdrop (g, style);
    paintPlotFrame (g);
    backgroundStale = false;
    // Floor and style are recorded as drawn, for paintContent to compare on later frames.
    cachedFloorDb = core.getFloorDb();
    cachedBackgroundStyle = style;
    cachedScale = scale;
    ++backdropBuilds;
}

void WaveformContainer::paint (juce::Graphics& g)
{
    paintContent (g);
}

void WaveformContainer::paintContent (juce::Graphics& g)
{
    if (drawingBackdrop)
        return;
    const auto w = getWidth(), h = getHeight();
    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Written as a negation so that NaN falls back to 1 as well as zero and negative values.
    if (! (scale > 0.0f))
        scale = 1.0f;
    // At least one pixel, as an image without area would be invalid and be rebuilt on each frame.
    const auto pixelWidth = juce::jmax (1, nearest ((float) w * scale));
    const auto pixelHeight = juce::jmax (1, nearest ((float) h * scale));
    const auto style = currentBackgroundStyle();

    // cachedFloorDb starts as NaN, which equals nothing, so the first comparison asks for a
    // rebuild.
    if (backgroundStale || ! backgroundImage.isValid() || backgroundImage.getWidth() != pixelWidth || backgroundImage.getHeight() != pixelHeight
        || ! (cachedFloorDb == core.getFloorDb()) || cachedBackgroundStyle != style)
        rebuildBackdrop (pixelWidth, pixelHeight, scale, style);

    // The direct copy needs one image pixel per component unit. At other scales, or when drawAt
    // returns false, drawImage fits the image to the bounds.
    const auto onPixels = scale == 1.0f && backgroundImage.getWidth() == w && backgroundImage.getHeight() == h;
    if (! onPixels || ! DirectImageDraw::drawAt (g, backgroundImage, 0, 0))
        g.drawImage (backgroundImage, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h));
    // Drawn live, so moving the mouse over the axis never costs a backdrop rebuild.
    if (controls->isAxisHovered())
        WaveformPlotPainter::paintAxisHover (g, h);
    if (! WaveformPlotPainter::hasPlot (w, h))
        return;

    const WaveformPlotPainter::View view { w, h, core.getFloorDb(), core.getTransport().getWindowSeconds(), core.getOffsetColumns(), core.getColumnsPerSecond() };
    // Switching the power off removes only the traces; the peak markers are still drawn from the
    // same view.
    if (isPowerOn())
        painter.paintTraces (g, core.getHistory(), view, { controls->inputButton->getToggleState(), controls->outputButton->getToggleState(), controls->gainReductionButton->getToggleState() });
    painter.paintPeakMarkers (g, core.getMarkers(), view, true, WaveformColours::markerLabelOutline);
}
