/*
 * Turns stereo pairs into bearings and levels and draws them as a fading polar picture. pushSample
 * writes a ring of entries; each paint scans the whole ring, raises the sector envelopes to the
 * levels found, then draws outlines, rays and spikes between two cached art layers. The envelopes
 * decay inside paint, so the fade follows the number of paints, not the clock. A change of active
 * state empties the history.
 */
#include "ui/displays/stereo/PolarLevelComponent.h"

#include "core/ScopedFlushDenormals.h"
#include "ui/displays/stereo/HalfDiscArt.h"
#include "ui/displays/stereo/StereoColours.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float halfPi = pi / 2.0f;
constexpr float quarterPi = pi / 4.0f;

bool drawable (float x, float y) noexcept
{
    // Levels are not limited on the way in, so a huge sample can give coordinates far outside the
    // view; such points are left out.
    constexpr float limit = 1073741824.0f; // 2^30
    return std::isfinite (x) && std::isfinite (y) && std::abs (x) < limit && std::abs (y) < limit;
}
} // namespace

PolarLevelComponent::PolarLevelComponent()
{
    for (auto& p : outlines)
        p.preallocateSpace (3 * (numBins + 4));
    // A bin adds at most one line to a batch, so this capacity holds even if all bins fall into
    // the same one.
    for (auto& lines : rayBatches)
        lines.reserve ((size_t) numBins);
    for (auto& lines : spikeBatches)
        lines.reserve ((size_t) numBins);
    setSize (200, 200);
}

PolarLevelComponent::~PolarLevelComponent()
{
    stopTimer();
}

void PolarLevelComponent::pushSample (float left, float right) noexcept
{
    const ScopedFlushDenormals flush;
    const juce::ScopedLock sl (lock);
    // A NaN pair leaves before the counter and does not shift which pairs are kept. An infinite
    // one passes and takes up a slot as an invalid entry.
    if (! active || std::isnan (left) || std::isnan (right))
        return;
    if (++decimationCounter < 2)
        return;
    decimationCounter = 0;

    auto& e = trail[(size_t) writeIndex];
    // Blanked first, so a pair that is rejected below leaves a gap instead of the old entry.
    e = {};
    if (std::isfinite (left) && std::isfinite (right))
    {
        // Left only, (1, 0), gives mid 0.5 and side 0.5: radius 0.707 and, after the sign change
        // below, bearing -45 degrees. (-1, 0) folds to the same values.
        auto mid = 0.5f * (left + right), side = 0.5f * (left - right);
        // A negative mid is the other half-wave of the same image: fold it through the centre
        // (mirroring it kept a left-only signal's negative half at +45 degrees).
        if (mid < 0.0f)
        {
            mid = -mid;
            side = -side;
        }
        const auto theta = std::atan2 (side, mid);
        const auto rho = std::sqrt (side * side + mid * mid);
        if (std::isfinite (theta) && std::isfinite (rho))
        {
            // The sign change puts left at negative bearings. With mid folded, theta already lies
            // within a quarter turn either way, apart from cases such as two negative zeros, where
            // atan2 can return pi; the reflection brings that back to 0.
            auto beta = -theta;
            if (beta < -halfPi)
                beta = -pi - beta;
            else if (beta > halfPi)
                beta = pi - beta;
            // Mono at bearing 0 falls into bin 90. A bearing of exactly pi/2 would give 180 and is
            // limited to 179.
            auto bin = (int) ((beta + halfPi) * 180.0f / pi);
            bin = bin < 0 ? 0 : (bin > numBins - 1 ? numBins - 1 : bin);
            e = { rho, beta, bin, true };
        }
    }
    writeIndex = (writeIndex + 1) % trailSize;
}

void PolarLevelComponent::clearAll() noexcept
{
    // The per-frame scratch is left alone because paint resets it before use.
    trail.fill ({});
    centreEnvelope.fill (0.0f);
    leftEnvelope.fill (0.0f);
    rightEnvelope.fill (0.0f);
    writeIndex = 0;
    decimationCounter = 0;
}

void PolarLevelComponent::setActive (bool shouldBeActive)
{
    // A new component is already active, so setActive (true) on it returns here and starts no
    // timer; it takes a switch off first.
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    clearAll();
    if (active)
        startTimer (repaintIntervalMs);
    else
        stopTimer();
    repaint();
}

float PolarLevelComponent::getEnvelope (int sector, int bin) const noexcept
{
    const auto i = (size_t) juce::jlimit (0, numBins - 1, bin);
    return sector == 0 ? centreEnvelope[i] : sector == 1 ? leftEnvelope[i]
                                                         : rightEnvelope[i];
}

juce::Point<float> PolarLevelComponent::pointFor (float radius, float bearing) const noexcept
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Has to match the centre and radius worked out in paint. At 200 x 200, r is 90 and a radius
    // of 1 at bearing 0 lands on (100, 80).
    const auto cx = w / 2.0f, cy = 0.85f * h, r = juce::jmin (cy - 10.0f, 0.45f * w);
    return { cx + radius * r * std::sin (bearing), cy - radius * r * std::cos (bearing) };
}

void PolarLevelComponent::buildAngleTables() noexcept
{
    for (int i = 0; i < numBins; ++i)
    {
        // Dividing by 179 puts the first and last bins exactly on the two ends of the baseline.
        // psi is twice theta and spans a full turn. Neither depends on the component's size, so
        // one build is enough.
        const auto theta = (float) i * pi / 179.0f - halfPi;
        const auto psi = (float) i * 2.0f * pi / 179.0f - pi;
        const auto k = (size_t) i;
        angles.sinTheta[k] = std::sin (theta);
        angles.cosTheta[k] = std::cos (theta);
        angles.sinPsi[k] = std::sin (psi);
        angles.cosPsi[k] = std::cos (psi);
        angles.psiCentre[k] = std::abs (psi) <= quarterPi;
    }
    anglesBuilt = true;
}

void PolarLevelComponent::paint (juce::Graphics& g)
{
    using namespace StereoColours;
    const auto wi = getWidth(), hi = getHeight();
    const auto w = (float) wi, h = (float) hi;
    const auto cx = w / 2.0f, cy = 0.85f * h, R = juce::jmin (cy - 10.0f, 0.45f * w);
    // In a view under about 12 pixels high, 0.85 h - 10 is negative and there is nothing to draw.
    if (! (R > 0.0f))
        return;

    const auto hash = scopeColourHash();
    background.draw (g, 0, 0, wi, hi, hash, [cx, cy, R] (juce::Graphics& layer, int, int)
        { HalfDiscArt::paintBackground (layer, cx, cy, R); });

    if (! anglesBuilt)
        buildAngleTables();

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (makeHalfDiscPath (cx, cy, R));

        frameMax.fill (0.0f);
        frameBearing.fill (0.0f);
        float peak = 0.0f;
        // An entry counts in each paint until the ring overwrites it, 512 stored pairs later, and
        // holds its envelope up for that long.
        for (const auto& e : trail)
        {
            if (! e.valid)
                continue;
            const auto b = (size_t) e.bin;
            // Keeps the exact bearing of the bin's loudest entry, which the spike uses in place of
            // the bin's angle.
            if (e.radius > frameMax[b])
            {
                frameMax[b] = e.radius;
                frameBearing[b] = e.bearing;
            }
            auto& envelope = std::abs (e.bearing) <= quarterPi ? centreEnvelope : (e.bearing < 0.0f ? leftEnvelope : rightEnvelope);
            envelope[b] = juce::jmax (envelope[b], e.radius);
            peak = juce::jmax (peak, e.radius);
        }

        // Envelope outlines, decaying as they are walked.
        std::array<bool, 3> started {};
        std::array<juce::Point<float>, 3> first {};
        std::array<std::array<float, numBins>*, 3> envelopes { &centreEnvelope, &leftEnvelope, &rightEnvelope };
        for (auto& p : outlines)
            p.clear();
        for (int i = 0; i < numBins; ++i)
        {
            const auto k = (size_t) i;
            for (size_t s = 0; s < 3; ++s)
            {
                // The value is drawn first and decayed afterwards, also when it is too small to
                // draw. At 0.99 a paint, it halves in about 69 paints once no entry holds it up.
                const auto v = (*envelopes[s])[k];
                if (v > 0.001f)
                {
                    const auto x = cx + v * R * angles.sinTheta[k], y = cy - v * R * angles.cosTheta[k];
                    if (drawable (x, y))
                    {
                        if (! started[s])
                        {
                            outlines[s].startNewSubPath (x, y);
                            first[s] = { x, y };
                            started[s] = true;
                        }
                        else
                            outlines[s].lineTo (x, y);
                    }
                }
                (*envelopes[s])[k] = v * envelopeDecay;
            }
        }
        const juce::PathStrokeType outlineStroke (0.85f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        for (size_t s = 0; s < 3; ++s)
        {
            if (! started[s])
                continue;
            // Closes the outline through the centre, which makes each sector a wedge.
            outlines[s].lineTo (cx, cy);
            outlines[s].lineTo (first[s]);
            g.setColour ((s == 0 ? scopeTrace.get() : polarLevelAccent.get()).withAlpha ((juce::uint8) 184));
            g.strokePath (outlines[s], outlineStroke);
        }

        // Glow rays at the doubled bearing, and spikes.
        for (auto& lines : rayBatches)
            lines.clear();
        for (auto& lines : spikeBatches)
            lines.clear();
        for (int i = 0; i < numBins; ++i)
        {
            const auto k = (size_t) i;
            const auto m = frameMax[k];
            // A bin without an entry in the ring gets no ray or spike, even while its envelope is
            // still fading.
            if (! (m > 0.001f))
                continue;

            const auto f = juce::jlimit (0.0f, 1.0f, 0.8f * m);
            // The doubled bearing passes the baseline for bins beyond 45 degrees, and their rays
            // would point downwards.
            if (angles.cosPsi[k] >= 0.0f)
            {
                // Batches 0 to 7 hold the centre colour and 8 to 15 the side colour, by
                // brightness. m = 0.5 gives f = 0.4 and level 3; f = 1 would give 8 and is limited
                // to 7.
                const auto level = std::isfinite (f) ? juce::jlimit (0, 7, (int) std::floor (8.0f * f)) : 0;
                auto& batch = rayBatches[(size_t) ((angles.psiCentre[k] ? 0 : 8) + level)];
                batch.push_back ({ cx, cy, cx + f * R * angles.sinPsi[k], cy - f * R * angles.cosPsi[k] });
            }

            const auto b = frameBearing[k];
            const bool centre = std::abs (b) <= quarterPi;
            const auto knee = (centre ? 0.45f : 0.35f) * peak;
            // Shortens quiet spikes further: with peak 1 and a centre bin at 0.225, half the knee,
            // the factor is 0.25. The division runs only when m is below the knee, so the knee is
            // above zero.
            const auto shaping = m < knee ? (m / knee) * (m / knee) : 1.0f;
            const auto v = centre ? centreEnvelope[k] : (b < 0.0f ? leftEnvelope[k] : rightEnvelope[k]);
            // The envelope was raised to at least m and then decayed once above, so the smaller
            // value lies between 0.99 m and m.
            const auto length = juce::jmin (v, m) * R * shaping;
            const auto x = cx + length * std::sin (b), y = cy - length * std::cos (b);
            if (! drawable (x, y))
                continue;
            const auto level = std::isfinite (m) ? juce::jlimit (0, 7, (int) std::floor (8.0f * juce::jlimit (0.0f, 1.0f, m))) : 0;
            auto& batch = spikeBatches[(size_t) ((centre ? 0 : 8) + level)];
            batch.push_back ({ cx, cy, x, y });
        }

        // Butt-ended lines: each drawn as its own thin quad.
        for (int batch = 0; batch < 16; ++batch)
        {
            const auto level = (float) (batch % 8);
            const auto colour = batch < 8 ? scopeTrace.get() : polarLevelAccent.get();
            if (! rayBatches[(size_t) batch].empty())
            {
                // (level + 0.5) / 8 is the middle of the level's range, so the opacity goes from
                // about 0.04 at level 0 to 0.115 at level 7.
                g.setColour (colour.withAlpha (alphaByte ((level + 0.5f) * 0.125f * 0.08499999f + 0.035f)));
                for (const auto& line : rayBatches[(size_t) batch])
                    g.drawLine (line, 2.4f);
            }
        }
        // A second pass, so that the spikes lie over all the rays.
        for (int batch = 0; batch < 16; ++batch)
        {
            const auto level = (float) (batch % 8);
            const auto colour = batch < 8 ? scopeTrace.get() : polarLevelAccent.get();
            if (! spikeBatches[(size_t) batch].empty())
            {
                g.setColour (colour.withAlpha (alphaByte ((level + 0.5f) * 0.125f * 0.5f + 0.22f)));
                for (const auto& line : spikeBatches[(size_t) batch])
                    g.drawLine (line, 1.0f);
            }
        }
    }

    // Drawn after the clip has ended, so the rim keeps its full width and covers the ends of the
    // traces.
    foreground.draw (g, 0, 0, wi, hi, hash, [cx, cy, R] (juce::Graphics& layer, int, int)
        { HalfDiscArt::paintOverlay (layer, cx, cy, R); });
}
