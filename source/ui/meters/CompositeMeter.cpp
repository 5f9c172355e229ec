#include "ui/meters/CompositeMeter.h"

#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeColours.h"

#include <cmath>

namespace Gui
{
namespace
{
    // Worked out in double precision once, applied in single precision.
    float coefficient (double exponent) { return (float) (1.0 - std::exp (exponent)); }

    constexpr float noValueDb = -99.0f;
    constexpr float numberFontHeight = 18.0f;
    constexpr float reductionMarginFraction = 0.042f;

    juce::Colour withAlphaByte (juce::Colour c, juce::uint8 alpha) { return c.withAlpha (alpha); }

    constexpr float normalAlpha = 0.75f, denseAlpha = 0.9f;
    // A dense layer over a normal one of the same colour.
    constexpr float overlayAlpha = denseAlpha + normalAlpha * (1.0f - denseAlpha);
} // namespace

const float CompositeMeter::Ballistics::attack = coefficient (-10.0 / 3.0);
const float CompositeMeter::Ballistics::release = coefficient (-1.0 / 12.0);
const float CompositeMeter::Ballistics::fall = coefficient (-1.0 / 22.8);

void CompositeMeter::Ballistics::step (float target) noexcept
{
    smoothed += (target > smoothed ? attack : release) * (target - smoothed);

    if (smoothed > held)
        held = smoothed;
    else
        held += fall * (smoothed - held);

    if (++frameCount >= 5)
    {
        frameCount = 0;
        shown = held;
    }
}

//==============================================================================
CompositeMeter::CompositeMeter (ChannelSources channel1, ChannelSources channel2, bool shouldShowReadout, bool isInverted,
    bool isReductionStyle, float minimumDb, float maximumDb, bool isHorizontal)
    : showReadout (shouldShowReadout)
    , inverted (isInverted)
    , reductionStyle (isReductionStyle)
    , minDb (minimumDb)
    , maxDb (maximumDb)
    , horizontal (isHorizontal)
{
    channels[0].sources = std::move (channel1);
    channels[1].sources = std::move (channel2);
    for (auto& c : channels)
        c.bar = c.overlay = c.number = Ballistics (minDb);

    setInterceptsMouseClicks (false, false);
}

CompositeMeter::~CompositeMeter() = default;

juce::Colour CompositeMeter::warningColour()
{
    return Theme::Colours::fixedRoseA90;
}

void CompositeMeter::paint (juce::Graphics& g)
{
    for (auto& c : channels)
        paintChannel (g, c);
}

float CompositeMeter::targetOf (const std::function<float()>& source) const
{
    // A non-finite target would leave the ballistics non-finite for good.
    const auto v = source ? source() : minDb;
    return std::isfinite (v) ? v : (v > 0.0f ? maxDb : minDb);
}

bool CompositeMeter::isMoving() const
{
    // Below a thousandth of a decibel nothing drawn changes: no pixel of a bar, no digit.
    constexpr auto still = 1.0e-3f;
    const auto settled = [] (const Ballistics& b, float target)
    {
        return std::abs (b.smoothed - target) < still && std::abs (b.held - b.smoothed) < still && std::abs (b.shown - b.held) < still;
    };

    for (const auto& c : channels)
    {
        if (c.barArea.getWidth() <= 0 || c.barArea.getHeight() <= 0)
            continue;

        const auto primary = targetOf (c.sources.primary);
        if (! settled (c.bar, primary) || ! settled (c.number, primary) || ! settled (c.overlay, targetOf (c.sources.secondary)))
            return true;

        if (showReadout && ! c.readoutArea.isEmpty()
            && readoutTextFor (c.sources.readout ? c.sources.readout() : -100.0f) != readoutTextFor (c.readoutValue))
            return true;
    }
    return false;
}

void CompositeMeter::repaintLevels()
{
    for (const auto& c : channels)
    {
        if (c.barArea.getWidth() <= 0 || c.barArea.getHeight() <= 0)
            continue;

        // The held number of a vertical bar is drawn 4 px higher than the bar; a horizontal
        // one stays inside it.
        repaint (horizontal ? c.barArea : c.barArea.withTop (c.barArea.getY() - 6));
        if (showReadout && ! c.readoutArea.isEmpty())
            repaint (c.readoutArea);
    }
}

void CompositeMeter::paintChannel (juce::Graphics& g, Channel& c)
{
    if (c.barArea.getWidth() <= 0 || c.barArea.getHeight() <= 0)
        return;

    c.bar.step (targetOf (c.sources.primary));
    paintPass (g, c, c.bar, Pass::bar);

    c.overlay.step (targetOf (c.sources.secondary));
    paintPass (g, c, c.overlay, Pass::overlay);

    c.number.step (targetOf (c.sources.primary));
    paintPass (g, c, c.number, Pass::number);

    if (showReadout && ! c.readoutArea.isEmpty())
        paintReadout (g, c);
}

juce::Rectangle<float> CompositeMeter::innerArea (juce::Rectangle<int> b) const noexcept
{
    juce::Rectangle<float> a ((float) b.getX() + 2.0f, (float) b.getY() + 2.0f, (float) juce::jmax (b.getWidth() - 4, 0),
        (float) juce::jmax (b.getHeight() - 4, 0));

    if (inverted)
    {
        const auto size = horizontal ? a.getWidth() : a.getHeight();
        const auto margin = juce::jmin (size, reductionMarginFraction * size);
        if (horizontal)
            a.setWidth (a.getWidth() - margin);
        else
            a = a.withTrimmedTop (margin);
    }
    return a;
}

juce::Rectangle<float> CompositeMeter::fillAreaFor (juce::Rectangle<int> b, float v) const noexcept
{
    const auto a = innerArea (b);
    if (! std::isfinite (v))
        v = minDb;

    const auto fullLength = (float) (horizontal ? b.getWidth() : b.getHeight());
    auto length = juce::jmax (0.0f, fullLength * (juce::jlimit (minDb, maxDb, v) - minDb) / (maxDb - minDb));
    length = juce::jmin (length, horizontal ? a.getWidth() : a.getHeight());

    if (horizontal)
        return inverted ? juce::Rectangle<float> (a.getRight() - length, a.getY(), length, a.getHeight())
                        : juce::Rectangle<float> (a.getX(), a.getY(), length, a.getHeight());

    return inverted ? juce::Rectangle<float> (a.getX(), a.getY(), a.getWidth(), length)
                    : juce::Rectangle<float> (a.getX(), a.getBottom() - length, a.getWidth(), length);
}

void CompositeMeter::paintPass (juce::Graphics& g, const Channel& c, const Ballistics& b, Pass pass)
{
    auto v = b.smoothed;
    if (! std::isfinite (v))
        v = minDb;

    const auto fill = fillAreaFor (c.barArea, v);
    if (fill.getWidth() <= 0.0f || fill.getHeight() <= 0.0f)
        return;

    if (pass != Pass::number)
    {
        if (v <= noValueDb)
            return;

        // The overlay is the normal gradient with the dense one over it. Both carry the same
        // colours, so the two layers are one fill of those colours at the combined alpha.
        const auto a = innerArea (c.barArea);
        g.setGradientFill (meterGradient (a, horizontal, inverted, pass == Pass::overlay ? overlayAlpha : normalAlpha));
        g.fillRoundedRectangle (fill, 3.0f);
        return;
    }

    if (v <= noValueDb || (inverted && b.shown <= 0.0f))
        return; // the transparent colour draws nothing

    auto colour = withAlphaByte (Theme::Colours::textPrimary, 230);
    if (! reductionStyle && b.shown > 0.01f)
        colour = warningColour();

    g.setColour (colour);
    g.setFont (g.getCurrentFont().withHeight (numberFontHeight));
    const auto text = juce::String (b.shown, 1);
    const auto& area = c.barArea;
    if (horizontal)
        g.drawText (text, juce::Rectangle<int> (area.getX(), area.getY(), juce::jmin (area.getWidth(), 80), area.getHeight()),
            juce::Justification::centredLeft, true);
    else
        g.drawText (text, area.translated (0, -4), juce::Justification::centredBottom, true);
}

juce::Font CompositeMeter::readoutFont() const
{
    if (auto* look = dynamic_cast<ZazEzaLookAndFeel*> (&getLookAndFeel()))
        return look->getReadoutFont();
    return juce::Font (18.0f);
}

juce::String CompositeMeter::readoutTextFor (float v) const
{
    if (! std::isfinite (v) || v <= noValueDb || (reductionStyle && v <= 0.0f))
        return {};
    return juce::String ((int) std::round (v));
}

void CompositeMeter::paintReadout (juce::Graphics& g, Channel& c)
{
    c.readoutValue = c.sources.readout ? c.sources.readout() : -100.0f;
    const auto text = readoutTextFor (c.readoutValue);
    if (text.isEmpty())
        return;

    g.setColour (Theme::Colours::textPrimary);
    g.setFont (readoutFont());
    g.drawText (text, c.readoutArea.toFloat(), juce::Justification::centredBottom, true);
}

//==============================================================================
juce::ColourGradient drawMeterBarGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, bool dense)
{
    return meterGradient (area, horizontal, inverted, dense ? denseAlpha : normalAlpha);
}

juce::ColourGradient meterGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, float opacity)
{
    const auto alpha = (juce::uint8) juce::roundToInt (opacity * 255.0f);
    const auto low = Theme::Colours::accentPurpleV2.withAlpha (alpha);
    const auto middle = Theme::Colours::secondaryBlueV5.withAlpha (alpha);
    const auto high = Theme::Colours::accentFuchsiaV2.withAlpha (alpha);

    juce::Point<float> from, to;
    if (horizontal)
    {
        from = inverted ? area.getTopRight() : area.getTopLeft();
        to = inverted ? area.getTopLeft() : area.getTopRight();
    }
    else
    {
        from = inverted ? area.getTopLeft() : area.getBottomLeft();
        to = inverted ? area.getBottomLeft() : area.getTopLeft();
    }

    juce::ColourGradient gradient (low, from, high, to, false);
    gradient.addColour (0.5, middle);
    return gradient;
}
} // namespace Gui
