/*
 * Paints an animated backdrop of drifting orbs, a colour wash, two light beams and three groups of
 * wavy lines. The timer updates phase and asks for a repaint, and paint() works out positions,
 * sizes and alphas from phase and the component's size. The soft parts go into a separate layer
 * that has to be finished before the beams and lines are drawn over it. getPalette() supplies the
 * colours, so a variant changes the look without touching the motion. A static instance never
 * starts the timer and ignores pause and resume.
 */
#include "ui/theme/backgrounds/AtmosphericBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

AtmosphericBackground::AtmosphericBackground (bool isStatic)
    : paused (isStatic)
    , staticFlag (isStatic)
{
    setInterceptsMouseClicks (false, false);
    if (! isStatic)
        startTimer (BackgroundClock::tickIntervalMs);
}

AtmosphericBackground::~AtmosphericBackground()
{
    stopTimer();
}

void AtmosphericBackground::pauseAnimation()
{
    // exchange() returns the previous value, so only the first of several pauses goes on to stop
    // the timer and repaint.
    if (staticFlag.load() || paused.exchange (true))
        return;

    stopTimer();
    // The call may run after this component has been deleted; the SafePointer is null by then and
    // the repaint is dropped.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this)]
        {
            if (auto* c = safe.getComponent(); c != nullptr && c->getParentComponent() != nullptr)
                c->repaint(); });
}

void AtmosphericBackground::resumeAnimation()
{
    if (staticFlag.load())
        return;

    paused.exchange (false);
    const auto now = getAnimationTime();
    if (! isTimerRunning())
        startTimer (BackgroundClock::tickIntervalMs);

    // Sets phase and repaints without waiting for the first timer tick. Nothing happens if the
    // component has been deleted or has no parent by then.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AtmosphericBackground> (this), now]
        {
            if (auto* c = safe.getComponent(); c != nullptr && c->getParentComponent() != nullptr)
            {
                c->phase = now;
                c->repaint();
            } });
}

void AtmosphericBackground::setCornerStyle (bool rounded, float radius)
{
    roundedCorners = rounded;
    cornerRadius = radius;
    repaint();
}

void AtmosphericBackground::timerCallback()
{
    // The timer keeps running while the component is hidden, so drawing picks up at the next tick
    // once it shows again.
    if (paused.load() || ! isShowing())
        return;

    phase = getAnimationTime();
    repaint();
}

void AtmosphericBackground::resized()
{
    repaint();
}

AtmosphericBackground::Palette AtmosphericBackground::getPalette() const
{
    namespace C = Theme::Colours;
    // Fetched anew by each paint(), so slots rewritten by a theme change show at the next repaint.
    // The values fill Palette by position, and the inner braces hold the three line colours.
    return { C::surfaceDeepIndigoV2, C::secondaryPurple, C::secondaryDeepPurple, C::secondaryPurpleV4, C::secondaryVioletV3,
        C::secondaryPurpleV2, C::secondaryVioletV4, C::secondaryVioletV5, C::primaryPurpleV2, C::primaryPurpleV3, C::secondaryViolet,
        C::primaryPurpleV7, { C::secondaryVioletV7, C::primaryPurpleV8, C::secondaryIndigoV2 } };
}

AtmosphericBackground::Palette AtmosphericBackgroundQuarn::getPalette() const
{
    using namespace Slate;
    return { juce::Colour (black), juce::Colour (grey900), juce::Colour (ink), juce::Colour (grey800), juce::Colour (violet900),
        juce::Colour (slate800), juce::Colour (grey700), juce::Colour (grey600), juce::Colour (grey600), juce::Colour (grey500),
        juce::Colour (ink), juce::Colour (grey800), { juce::Colour (grey600), juce::Colour (grey500), juce::Colour (grey400) } };
}

void AtmosphericBackground::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto T = phase * juce::MathConstants<float>::twoPi;
    const auto p = getPalette();

    clipToRoundedRectangle (g, bounds, roundedCorners, cornerRadius);

    // Base, orbs, wash and veil are soft and drawn small; beams and lines, drawn full size after
    // them, take the colour the wash (beams only: the lines lie above it) and the veil give.
    auto& layer = soft.begin (getWidth(), getHeight());
    const auto softBounds = soft.getSoftBounds();
    layer.setColour (p.base);
    layer.fillRect (softBounds);

    // Orbs: the gradient's clear end lies r * sqrt 2 out, so the disc edge keeps some light.
    const auto orb = [this] (juce::Colour c, float a, float cx, float cy, float r)
    { soft.fillGradientInDisc (juce::ColourGradient (alpha (c, a), cx, cy, c.withAlpha (0.0f), cx + r, cy + r, true), { cx, cy }, r); };

    // Runs over 0..1 and is shared by orbs 1 and 6, which therefore brighten together: alpha
    // 0.1..0.5 for the first and 0.06..0.18 for the other.
    const auto s = std::sin (0.8f * T) * 0.5f + 0.5f;
    {
        const auto gg = (0.15f * std::sin (0.15f * T) + 0.35f) * T;
        // The centre stays within 0.15..0.85 of the width and 0.25..0.75 of the height, while the
        // radius swings between 0.05 and 0.25 of the width.
        orb (p.orb1, 0.4f * s + 0.1f, (0.35f * std::sin (0.5f * gg) + 0.5f) * w, (0.25f * std::sin (gg) + 0.5f) * h,
            (0.4f * std::sin (1.7f * T) + 0.6f) * 0.25f * w);
    }
    const auto u = 0.3f * T;
    {
        // The orbit radius runs from -0.05 to 0.35 of the width and serves both axes. At 800 by
        // 400 the centre can swing up to 280 pixels from the middle, past the top or bottom edge
        // at 200, where the clip cuts the orb.
        const auto q = (0.2f * std::sin (0.2f * u) + 0.15f) * w;
        const auto colour = p.orb2From.interpolatedWith (p.orb2To, wave01 (1.1f * T));
        orb (colour, 0.25f * (0.5f * std::cos (1.4f * T) + 0.5f) + 0.15f, 0.5f * w + q * std::cos (u), 0.5f * h + q * std::sin (u),
            (0.1f * std::cos (2.3f * T) + 0.2f) * w);
    }
    {
        // One slow swing moves the orb on both axes, by up to 0.1 of the width and 0.2 of the
        // height, on top of the faster sines below.
        const auto L = 0.2f * std::cos (1.05f * T);
        orb (p.orb3, 0.4f * wave01 (3.4f * T) + 0.1f, (0.3f * std::sin (1.85f * T) + 0.5f + 0.5f * L) * w,
            (0.15f * 0.7f * std::sin (2.65f * T) + L + 0.5f) * h, (0.12f * wave01 (2.1f * T) + 0.08f) * w);
    }
    orb (p.orb4, 0.2f * wave01 (0.9f * T) + 0.05f, (0.6f * wave01 (u) + 0.2f) * w, (0.4f * (0.5f * std::cos (0.7f * u) + 0.5f) + 0.3f) * h,
        (0.08f * std::sin (1.9f * T) + 0.18f) * w);
    {
        const auto v = 0.4f * T;
        orb (p.orb5, 0.15f * (0.5f * std::cos (1.1f * T) + 0.5f) + 0.08f, (0.2f * std::sin (0.8f * v) + 0.7f) * w,
            (0.2f * std::cos (0.6f * v) + 0.2f) * h, (0.06f * std::sin (1.3f * T) + 0.12f) * w);
    }
    {
        const auto z = 0.25f * T;
        // The centre's height runs from -0.1 to 0.4 of h, so the orb is partly above the top edge
        // at times.
        orb (p.orb6, 0.12f * s + 0.06f, (0.15f * std::cos (1.2f * z) + 0.8f) * w, (0.25f * std::sin (0.9f * z) + 0.15f) * h,
            (0.04f * std::cos (1.7f * T) + 0.09f) * w);
    }

    const WashSpec washSpec { p.washBottomRight, 20, { w, h }, p.washTopLeft, 8, { 0.0f, 0.0f } };
    wash (soft, washSpec);
    soft.veil();
    soft.finish (g);

    // Light beams.
    const auto beam = [&g, &washSpec] (juce::Colour c, float cx, float cy, float angle, float bw, float bh, float a1, float a2)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The wash is sampled at the beam's centre only, so one corrected colour serves the whole
        // beam.
        const auto shown = underWashAndVeil (c, &washSpec, { cx, cy });
        // The rectangle and its gradient are given in unrotated coordinates and turn together
        // about the beam's centre. The saved state removes the rotation before the next beam.
        g.addTransform (juce::AffineTransform::rotation (angle, cx, cy));
        g.setGradientFill (juce::ColourGradient (alpha (shown, a1), cx - bw / 2.0f, cy - bh / 2.0f, alpha (shown, a2), cx + bw / 2.0f, cy + bh / 2.0f, false));
        g.fillRect (juce::Rectangle<float> (cx - bw / 2.0f, cy - bh / 2.0f, bw, bh));
    };
    {
        const auto m = wave01 (0.4f * T);
        const auto k = 0.8f * wave01 (1.8f * T) + 0.5f;
        const auto a1 = 0.12f * wave01 (2.1f * T) + 0.08f;
        beam (p.beam1, 0.08f * w * std::cos (1.2f * T) + (0.6f * m + 0.2f) * w, 0.08f * w * std::sin (1.2f * T) + (0.4f * m + 0.3f) * h,
            (0.4f * std::sin (0.6f * T) + 0.8f) * T * 0.15f, 0.12f * w * k, 0.06f * h * k, a1, 0.2f * a1);
    }
    {
        const auto a1 = 0.05f * (0.5f * std::cos (1.6f * T) + 0.5f) + 0.06f;
        // Turns against the first beam, by 0.096 * T, which is a full turn for about every 10.4
        // that phase advances.
        beam (p.beam2, (0.15f * std::sin (0.5f * T) + 0.25f) * w * std::sin (0.7f * T) + 0.5f * w, (0.1f * std::cos (0.21f * T) + 0.7f) * h,
            -0.8f * 0.12f * T, (0.04f * std::cos (3.1f * T) + 0.08f) * w, (0.02f * std::sin (2.7f * T) + 0.04f) * h, a1, 0.3f * a1);
    }

    // Flowing lines.
    for (int d = 0; d < 3; ++d)
    {
        const auto df = (float) d;
        // The offset of 2.1 for each group lets the three groups run the same motion out of step.
        const auto l = 2.1f * df + T;
        const auto sx = (0.8f * wave01 (0.3f * l) + 0.1f) * w;
        const auto sy = (0.6f * (0.5f * std::cos (0.25f * l) + 0.5f) + 0.2f) * h;
        const auto ex = (0.7f * wave01 (0.4f * l) + 0.2f) * w;
        const auto ey = (0.5f * (0.5f * std::cos (0.35f * l) + 0.5f) + 0.3f) * h;
        const auto sp = (0.01f * std::sin (0.8f * l) + 0.015f) * h;
        const auto f = 0.01f * std::cos (0.9f * l) + 0.015f;
        const auto floorAlpha = 0.08f + 0.02f * df;
        // Gives 12, 16 and 20 lines, so each paint strokes 48 paths of 50 segments.
        const auto count = 12 + 4 * d;

        for (int i = 0; i < count; ++i)
        {
            const auto fi = (float) i;
            const auto k = 0.3f * std::sin (0.4f * fi + 0.6f * l) * (fi / (float) count) * w;
            const auto x0 = sx + 0.1f * k, y0 = sy + fi * sp;
            const auto x1 = ex + 0.05f * k, y1 = ey + 0.8f * fi * sp;
            const auto A = (0.6f * std::sin (0.3f * fi + 1.1f * l) + 1.0f) * (0.8f * fi + 3.0f);
            const auto wavePhase = 0.4f * fi + 1.2f * l + 1.5f * df;

            juce::Path path;
            // One start point and 50 line points, each stored as a marker and two coordinates.
            path.preallocateSpace (3 * 51);
            path.startNewSubPath (x0, y0);
            for (int j = 1; j <= 50; ++j)
            {
                const auto R = (float) j / 50.0f;
                // The wave follows horizontal distance, so a wider span holds more of it: 800
                // pixels at f = 0.015 make 12 radians, nearly two full waves.
                path.lineTo (x0 + R * (x1 - x0), y0 + R * (y1 - y0) + A * std::sin (R * (x1 - x0) * f + wavePhase));
            }

            const auto thickness = 0.5f * std::sin (0.2f * fi + 2.3f * l) + 0.15f * fi + 0.8f;
            const auto a = clamp01 (wave01 (0.3f * fi + 1.2f * l + 0.8f * df) * (0.25f - 0.008f * fi - floorAlpha) + floorAlpha);
            g.setColour (veiled (p.lines[d]).withAlpha (a));
            g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
}
