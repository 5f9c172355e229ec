/*
 * Animates and paints a two-channel meter while redrawing as little as it can. Each advanceFrame
 * reads the sources, steps three sets of ballistics per channel and compares the outcome with the
 * Look kept in painted; markChanges queues the areas whose pixels differ and updates that record.
 * paint draws levels from painted, not from the sources, so a repaint asked for elsewhere shows
 * the same picture. The code that detects a change must therefore agree with the code that draws
 * about position, text, colour and visibility. isMoving tells, without stepping anything, whether
 * the meter has yet to settle.
 */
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
    constexpr float barCornerSize = 3.0f;

    // The parameter type selects the byte overload of withAlpha; a plain integer such as 230 would
    // be ambiguous between byte and float.
    juce::Colour withAlphaByte (juce::Colour c, juce::uint8 alpha) { return c.withAlpha (alpha); }

    // Stacking 0.9 over 0.75 lets a tenth of the lower layer through: 0.9 + 0.75 * 0.1 = 0.975.
    constexpr float normalAlpha = 0.75f, denseAlpha = 0.9f;
    // A dense layer over a normal one of the same colour.
    constexpr float overlayAlpha = denseAlpha + normalAlpha * (1.0f - denseAlpha);

    // Below a thousandth of a decibel nothing drawn changes: no pixel of a bar, no digit.
    bool settledAt (const CompositeMeter::Ballistics& b, float target) noexcept
    {
        constexpr auto still = 1.0e-3f;
        // The whole chain has to close: shown follows held only on every fifth step and can lag
        // after the bar has stopped.
        return std::abs (b.smoothed - target) < still && std::abs (b.held - b.smoothed) < still && std::abs (b.shown - b.held) < still;
    }

    void restAt (CompositeMeter::Ballistics& b, float target) noexcept { b.smoothed = b.held = b.shown = target; }
} // namespace

// Each is the share of the remaining distance covered in one step: about 0.964 here, 0.080 for
// release and 0.043 for fall. They count steps, not seconds, so the rate of advanceFrame calls
// sets the meter's speed.
const float CompositeMeter::Ballistics::attack = coefficient (-10.0 / 3.0);
const float CompositeMeter::Ballistics::release = coefficient (-1.0 / 12.0);
const float CompositeMeter::Ballistics::fall = coefficient (-1.0 / 22.8);

// smoothed chases the target, held follows its peaks and shown samples held. From rest at -60, a
// target of 0 lifts smoothed to about -2.1 in one step and held jumps with it. From rest at 0, a
// target of -60 lowers smoothed to about -4.8 but held only to about -0.2.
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
    restart();
    setInterceptsMouseClicks (false, false);
}

CompositeMeter::~CompositeMeter() = default;

// Resets the ballistics and the painted record together. The full repaint then shows what the
// record says, which the next frame's comparison relies on.
void CompositeMeter::restart()
{
    for (auto& c : channels)
    {
        c.bar = c.overlay = c.number = Ballistics (minDb);
        c.painted = Look { minDb, minDb, minDb, minDb, -100.0f };
        c.readoutValue = -100.0f;
    }
    lastFrameDirty.clear();
    repaint();
}

juce::Colour CompositeMeter::warningColour()
{
    return Theme::Colours::fixedRoseA90;
}

void CompositeMeter::setBarArea (int channel, juce::Rectangle<int> area)
{
    auto& c = channels[index (channel)];
    if (c.barArea != area)
    {
        c.barArea = area;
        // The whole component is redrawn because the frame marks use only the new area and would
        // leave the bar's old place uncleared.
        repaint();
    }
}

void CompositeMeter::setReadoutArea (int channel, juce::Rectangle<int> area)
{
    auto& c = channels[index (channel)];
    if (c.readoutArea != area)
    {
        c.readoutArea = area;
        repaint();
    }
}

void CompositeMeter::paint (juce::Graphics& g)
{
    for (const auto& c : channels)
        paintChannel (g, c);
}

float CompositeMeter::targetOf (const std::function<float()>& source) const
{
    // A non-finite target would leave the ballistics non-finite for good.
    const auto v = source ? source() : minDb;
    // Positive infinity becomes maxDb; negative infinity and NaN become minDb, as NaN > 0 is
    // false. Finite values pass unclamped, so the number can read beyond the scale while the bar
    // stops at its end.
    return std::isfinite (v) ? v : (v > 0.0f ? maxDb : minDb);
}

float CompositeMeter::readoutOf (const Channel& c) const
{
    return c.sources.readout ? c.sources.readout() : -100.0f;
}

bool CompositeMeter::isMoving() const
{
    for (const auto& c : channels)
    {
        if (c.barArea.getWidth() <= 0 || c.barArea.getHeight() <= 0)
            continue;

        const auto primary = targetOf (c.sources.primary);
        if (! settledAt (c.bar, primary) || ! settledAt (c.number, primary) || ! settledAt (c.overlay, targetOf (c.sources.secondary)))
            return true;

        // Compares printed texts, so a change from -12.4 to -12.1, both "-12", doesn't count as
        // movement.
        if (showReadout && ! c.readoutArea.isEmpty() && readoutTextFor (readoutOf (c)) != readoutTextFor (c.readoutValue))
            return true;
    }
    return false;
}

// Primary is read once per frame, so bar and number step towards the same target. Returns true
// only if some area inside the component was queued for repaint.
bool CompositeMeter::advanceFrame()
{
    lastFrameDirty.clear();
    for (auto& c : channels)
    {
        if (c.barArea.getWidth() <= 0 || c.barArea.getHeight() <= 0)
            continue;

        const auto primary = targetOf (c.sources.primary), secondary = targetOf (c.sources.secondary);
        c.bar.step (primary);
        c.overlay.step (secondary);
        c.number.step (primary);

        // At rest the ballistics take their targets exactly: a hair above zero reduction still
        // drew "0.0", a hair under 0 dB "-0.0".
        const auto atRest = settledAt (c.bar, primary) && settledAt (c.overlay, secondary) && settledAt (c.number, primary);
        if (atRest)
        {
            restAt (c.bar, primary);
            restAt (c.overlay, secondary);
            restAt (c.number, primary);
        }

        // Built after the snap above, so a settled channel records its exact targets.
        const Look now { c.bar.smoothed, c.overlay.smoothed, c.number.smoothed, c.number.shown, readoutOf (c) };
        markChanges (c, now, atRest);
    }

    for (const auto& area : lastFrameDirty)
        repaint (area);
    return ! lastFrameDirty.isEmpty();
}

// Each comparison with painted has to come before that field is overwritten, or the change would
// go unnoticed and stale pixels would stay.
void CompositeMeter::markChanges (Channel& c, const Look& now, bool atRest)
{
    const auto bounds = getLocalBounds();
    const auto mark = [this, bounds] (juce::Rectangle<int> area)
    {
        area = area.getIntersection (bounds);
        if (! area.isEmpty())
            lastFrameDirty.add (area);
    };

    const auto lengthOf = [this] (juce::Rectangle<float> fill)
    { return horizontal ? fill.getWidth() : fill.getHeight(); };

    // A bar edge is redrawn once it has moved a pixel, or when it comes to rest, so that a
    // resting meter shows exactly where its ballistics ended.
    const auto takeBar = [&] (float& painted, float value)
    {
        const auto before = drawnFill (c.barArea, painted), after = drawnFill (c.barArea, value);
        if (before == after)
        {
            painted = value;
            return;
        }
        const auto appeared = before.isEmpty() != after.isEmpty();
        // When none of these holds, painted keeps its old value so that small moves add up: at 0.4
        // pixel a frame, the third frame reaches 1.2 and is drawn. Updating it regardless would
        // let a slow bar creep without a redraw.
        if (appeared || atRest || std::abs (lengthOf (after) - lengthOf (before)) >= 1.0f)
        {
            mark (changedSpan (c.barArea, painted, value));
            painted = value;
        }
    };
    takeBar (c.painted.bar, now.bar);
    takeBar (c.painted.overlay, now.overlay);

    // The held number changes every fifth frame at most: compare texts only when it did.
    const auto shows = numberShows (c, now);
    if (shows != numberShows (c, c.painted) || (shows && now.shownNumber != c.painted.shownNumber && numberFace (now) != numberFace (c.painted)))
        mark (numberArea (c.barArea));
    c.painted.number = now.number;
    c.painted.shownNumber = now.shownNumber;

    if (showReadout && ! c.readoutArea.isEmpty() && readoutTextFor (now.readout) != readoutTextFor (c.painted.readout))
        mark (c.readoutArea);
    c.painted.readout = c.readoutValue = now.readout;
}

// Turns each undrawn state into the same empty rectangle, so two invisible levels compare equal
// and appearing can be told from growing.
juce::Rectangle<float> CompositeMeter::drawnFill (juce::Rectangle<int> barArea, float v) const noexcept
{
    if (! std::isfinite (v))
        v = minDb;
    if (v <= noValueDb)
        return {};
    const auto fill = fillAreaFor (barArea, v);
    return fill.getWidth() > 0.0f && fill.getHeight() > 0.0f ? fill : juce::Rectangle<float>();
}

// For an upright bar with its bottom at 200 and fills of 50 and 60, keep is 50 - 3 - 1 = 46. The
// span then runs from 140 to 154 and grows by a pixel to 139 to 155.
juce::Rectangle<int> CompositeMeter::changedSpan (juce::Rectangle<int> barArea, float fromDb, float toDb) const noexcept
{
    const auto a = drawnFill (barArea, fromDb), b = drawnFill (barArea, toDb);
    if (a == b)
        return {};

    const auto lengthOf = [this] (juce::Rectangle<float> fill)
    { return horizontal ? fill.getWidth() : fill.getHeight(); };
    const auto aLonger = lengthOf (a) >= lengthOf (b);
    const auto longer = aLonger ? a : b, shorter = aLonger ? b : a;

    // Both fills start at the bar's origin end: only the stretch past the shorter one's
    // straight part differs, as its rounded corners and smoothed edge move along.
    constexpr auto corner = barCornerSize, edge = 1.0f;
    auto span = longer;
    const auto keep = lengthOf (shorter) - corner - edge;
    // A shorter fill of 8 pixels or less is nearly all corner and edge, so the whole longer fill
    // is redrawn.
    if (keep > corner + edge)
    {
        if (horizontal)
            span = inverted ? longer.withRight (longer.getRight() - keep) : longer.withLeft (longer.getX() + keep);
        else
            span = inverted ? longer.withTop (longer.getY() + keep) : longer.withBottom (longer.getBottom() - keep);
    }
    return span.expanded (edge).getSmallestIntegerContainer();
}

// On a vertical bar this spans from 24 to 2 pixels above the bottom. On a horizontal bar thinner
// than the text it reaches past the bar: a height of 10 at y 100 gives 94 to 116.
juce::Rectangle<int> CompositeMeter::numberArea (juce::Rectangle<int> b) const noexcept
{
    // The text's line is the font's height, placed as paintPass places it, with a pixel or two
    // for smoothed glyph edges.
    const auto line = (int) std::ceil (numberFontHeight);
    if (horizontal)
    {
        const auto centre = b.getCentreY();
        const auto top = juce::jmin (b.getY(), centre - line / 2 - 1) - 1;
        const auto bottom = juce::jmax (b.getBottom(), centre + line / 2 + 1) + 1;
        return { b.getX() - 1, top, juce::jmin (b.getWidth(), 80) + 2, bottom - top };
    }
    return { b.getX() - 1, b.getBottom() - 4 - line - 2, b.getWidth() + 2, line + 4 };
}

// Has to repeat the conditions under which paintPass draws the number; if the two drift apart, old
// digits stay on screen or new ones are missed.
bool CompositeMeter::numberShows (const Channel& c, const Look& look) const noexcept
{
    auto v = look.number;
    if (! std::isfinite (v))
        v = minDb;
    const auto fill = fillAreaFor (c.barArea, v);
    return fill.getWidth() > 0.0f && fill.getHeight() > 0.0f && v > noValueDb && ! (inverted && look.shownNumber <= 0.0f);
}

// The mark is never drawn; it stands for the warning colour. 0.0 and 0.04 both print "0.0", but
// only the second has that colour, so the digits alone would miss the change.
juce::String CompositeMeter::numberFace (const Look& look) const
{
    auto face = juce::String (look.shownNumber, 1);
    if (! reductionStyle && look.shownNumber > 0.01f)
        face << '!';
    return face;
}

void CompositeMeter::paintChannel (juce::Graphics& g, const Channel& c)
{
    if (c.barArea.getWidth() <= 0 || c.barArea.getHeight() <= 0)
        return;

    paintPass (g, c, c.painted.bar, 0.0f, Pass::bar);
    paintPass (g, c, c.painted.overlay, 0.0f, Pass::overlay);
    paintPass (g, c, c.painted.number, c.painted.shownNumber, Pass::number);

    if (showReadout && ! c.readoutArea.isEmpty())
        paintReadout (g, c);
}

// Takes two pixels off each side and, when inverted, a margin at the end where the fill starts. A
// vertical bar 204 high has 200 inside; inverted, 0.042 * 200 = 8.4 comes off the top.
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

// Maps the level onto the full bar length, then cuts it to the inner one. On a scale of -60 to 0
// and a height of 204, -30 gives 102, while -0.5 gives 202.3 and is cut to 200, so the bar fills a
// little before maxDb. Needs maxDb above minDb, as their difference is the divisor.
juce::Rectangle<float> CompositeMeter::fillAreaFor (juce::Rectangle<int> b, float v) const noexcept
{
    const auto a = innerArea (b);
    if (! std::isfinite (v))
        v = minDb;

    const auto fullLength = (float) (horizontal ? b.getWidth() : b.getHeight());
    auto length = juce::jmax (0.0f, fullLength * (juce::jlimit (minDb, maxDb, v) - minDb) / (maxDb - minDb));
    length = juce::jmin (length, horizontal ? a.getWidth() : a.getHeight());
    // On a 1/256 pixel grid the fill's start plus its length gives back the origin end to the
    // last bit: otherwise the rounded corners there, which no frame repaints, come out a little
    // differently with each length at a fractional desktop scale.
    length = std::floor (length * 256.0f) / 256.0f;

    if (horizontal)
        return inverted ? juce::Rectangle<float> (a.getRight() - length, a.getY(), length, a.getHeight())
                        : juce::Rectangle<float> (a.getX(), a.getY(), length, a.getHeight());

    return inverted ? juce::Rectangle<float> (a.getX(), a.getY(), a.getWidth(), length)
                    : juce::Rectangle<float> (a.getX(), a.getBottom() - length, a.getWidth(), length);
}

void CompositeMeter::paintPass (juce::Graphics& g, const Channel& c, float v, float shown, Pass pass)
{
    if (! std::isfinite (v))
        v = minDb;

    const auto fill = fillAreaFor (c.barArea, v);
    if (fill.getWidth() <= 0.0f || fill.getHeight() <= 0.0f)
        return;

    if (pass != Pass::number)
    {
        if (v <= noValueDb || ! g.clipRegionIntersects (fill.getSmallestIntegerContainer().expanded (1)))
            return;

        // The overlay is the normal gradient with the dense one over it. Both carry the same
        // colours, so the two layers are one fill of those colours at the combined alpha.
        const auto a = innerArea (c.barArea);
        // The gradient spans the whole inner area, not the fill, so each position keeps its colour
        // as the bar moves. changedSpan relies on this when it leaves the common stretch alone.
        g.setGradientFill (meterGradient (a, horizontal, inverted, pass == Pass::overlay ? overlayAlpha : normalAlpha));
        g.fillRoundedRectangle (fill, barCornerSize);
        return;
    }

    if (v <= noValueDb || (inverted && shown <= 0.0f))
        return; // the transparent colour draws nothing
    if (! g.clipRegionIntersects (numberArea (c.barArea)))
        return;

    auto colour = withAlphaByte (Theme::Colours::textPrimary, 230);
    // The same test as in numberFace; changing one alone would let the colour switch without a
    // redraw.
    if (! reductionStyle && shown > 0.01f)
        colour = warningColour();

    g.setColour (colour);
    g.setFont (g.getCurrentFont().withHeight (numberFontHeight));
    const auto text = juce::String (shown, 1);
    const auto& area = c.barArea;
    // The 80-pixel limit and the shift of 4 below are repeated in numberArea, which must cover
    // what is drawn here.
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

// Halves round away from zero, so -12.5 prints "-13". The cast to int drops the sign of a negative
// zero, so -0.4 prints "0".
juce::String CompositeMeter::readoutTextFor (float v) const
{
    if (! std::isfinite (v) || v <= noValueDb || (reductionStyle && v <= 0.0f))
        return {};
    return juce::String ((int) std::round (v));
}

void CompositeMeter::paintReadout (juce::Graphics& g, const Channel& c)
{
    if (! g.clipRegionIntersects (c.readoutArea))
        return;
    const auto text = readoutTextFor (c.painted.readout);
    if (text.isEmpty())
        return;

    g.setColour (Theme::Colours::textPrimary);
    g.setFont (readoutFont());
    g.drawText (text, c.readoutArea.toFloat(), juce::Justification::centredBottom, true);
}

//==============================================================================
juce::ColourGradient drawMeterBarGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, bool dense)
{
    // Dense means the single 0.9 layer here, not the combined 0.975 of the overlay pass.
    return meterGradient (area, horizontal, inverted, dense ? denseAlpha : normalAlpha);
}

// The low colour lies where the fill starts and the high one at the far end; inverting swaps the
// ends. Opacity has to lie in 0 to 1 to fit the byte: 0.975 becomes 249.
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
