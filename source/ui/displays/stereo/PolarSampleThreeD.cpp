/*
 * Draws the 3D view of the polar sample display: each loud enough ring entry becomes a dot under a
 * half dome, seen through a perspective camera. rebuildThreeDPoints projects the ring into 24 dot
 * paths and 24 stem paths, and paintThreeD draws them over a cached wireframe. The background and
 * the points each compute their camera from the same yaw, pitch, roll and depth, so both must use
 * the same size to line up. setPerspective drops the cached wireframe, while the paths take on a
 * new view at the next rebuild. The control panel fades in and out through repeated calls of
 * updatePerspectivePanel.
 */
#include "ui/displays/stereo/PolarSampleComponent.h"

#include "ui/displays/stereo/PolarPerspectiveControlPanel.h"
#include "ui/displays/stereo/StereoColours.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// One NaN or infinite coordinate would spoil a path shared by many dots, so rebuildThreeDPoints
// drops such a sample.
bool finite (const ProjectedPoint& p) noexcept
{
    return std::isfinite (p.x) && std::isfinite (p.y);
}
} // namespace

void PolarSampleComponent::setup3DPerspectiveControls()
{
    // The callback goes through a SafePointer, which turns null when the component is deleted, so
    // a late call does nothing.
    juce::Component::SafePointer<PolarSampleComponent> safe (this);
    panel = std::make_unique<PolarPerspectiveControlPanel> (yaw, pitch, roll, depth, [safe] (float y, float p, float r, float d)
        {
        if (auto* c = safe.getComponent())
            c->setPerspective (y, p, r, d); });
    // The panel starts transparent, hidden and deaf to clicks; updatePerspectivePanel alone brings
    // it up.
    panel->setAlpha (0.0f);
    panel->setInterceptsMouseClicks (false, false);
    addChildComponent (*panel);
    updatePerspectivePanel();
}

void PolarSampleComponent::attachParameters (juce::AudioProcessorValueTreeState& state, const juce::String& threeDParameterId)
{
    // Dropped first, so two attachments do not listen to the button at once and an unknown id
    // leaves it unattached.
    threeDAttachment.reset();
    if (auto* parameter = state.getParameter (threeDParameterId))
    {
        // getValue is normalised to 0..1, hence 0.5 as the border between off and on.
        threeDButton.setToggleState (parameter->getValue() >= 0.5f, juce::dontSendNotification);
        threeDAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, threeDParameterId, threeDButton);
        setThreeDMode (threeDButton.getToggleState() ? 1 : 0);
    }
    // The rows exist only once setup3DPerspectiveControls has run, so call that first or they stay
    // unconnected.
    if (panel != nullptr)
    {
        panel->getYawRow().connectToParameter (state.getParameter ("polar_sample_yaw"), state.undoManager);
        panel->getPitchRow().connectToParameter (state.getParameter ("polar_sample_pitch"), state.undoManager);
        panel->getRollRow().connectToParameter (state.getParameter ("polar_sample_roll"), state.undoManager);
        panel->getPerspectiveRow().connectToParameter (state.getParameter ("polar_sample_perspective"), state.undoManager);
    }
}

void PolarSampleComponent::setThreeDMode (int mode)
{
    // Any non-zero mode counts as 1, so going from 1 to 2 is no change and returns below.
    mode = mode != 0 ? 1 : 0;
    if (mode == threeDMode)
        return;
    threeDMode = mode;
    threeDButton.setToggleState (mode != 0, juce::dontSendNotification);
    // Rebuilt at once so that the first 3D paint does not show paths left from an earlier visit.
    if (mode != 0)
        rebuildThreeDPoints();
    updatePerspectivePanel();
    // Called by hand, since JUCE calls it only when the size changes.
    resized();
    repaint();
}

void PolarSampleComponent::setPerspective (float newYaw, float newPitch, float newRoll, float newDepth)
{
    // NaN keeps the current value: jlimit would let it through, and as NaN differs from itself the
    // equality test below would not hold. Infinities go to the nearer limit.
    const auto clampOr = [] (float v, float lo, float hi, float fallback)
    { return std::isnan (v) ? fallback : juce::jlimit (lo, hi, v); };
    newYaw = clampOr (newYaw, -180.0f, 180.0f, yaw);
    newPitch = clampOr (newPitch, -180.0f, 180.0f, pitch);
    // Roll is clamped, not wrapped, and has its own range: -10 gives 0, not 350.
    newRoll = clampOr (newRoll, 0.0f, 360.0f, roll);
    newDepth = clampOr (newDepth, 0.5f, 2.5f, depth);
    if (newYaw == yaw && newPitch == pitch && newRoll == roll && newDepth == depth)
        return;
    // The fields are set before the panel is told, so a callback with the same values would end at
    // the test above.
    yaw = newYaw;
    pitch = newPitch;
    roll = newRoll;
    depth = newDepth;
    // The cache is handed the size and a colour hash but not the camera, so a new view has to drop
    // it here.
    threeDBackground.invalidate();
    if (panel != nullptr)
        panel->setValues (yaw, pitch, roll, depth);
    repaint();
}

bool PolarSampleComponent::isPointerOver() const
{
    // The panel counts as part of this component through isParentOf. A touch source keeps its last
    // position after the finger lifts, so it counts only while dragging.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under != nullptr && (under == this || isParentOf (under)) && (source.isDragging() || ! source.isTouch()))
            return true;
    }
    return false;
}

void PolarSampleComponent::updatePerspectivePanel()
{
    bool hovering = false;
    if (threeDMode != 0 && threeDButton.isVisible())
    {
        hovering = isPointerOver();
        const auto target = hovering ? 1.0f : 0.0f;
        // One call moves the fade by at most 0.14, so a full fade takes eight calls: seven reach
        // 0.98 and the last adds 0.02.
        panelFade += juce::jlimit (-0.14f, 0.14f, target - panelFade);
    }
    else
    {
        // Leaving 3D mode hides the panel at once, without a fade.
        panelFade = 0.0f;
    }

    if (panel == nullptr)
        return;
    const bool visible = threeDMode != 0 && threeDButton.isVisible() && (hovering || panelFade > 0.01f);
    panel->setVisible (visible);
    panel->setAlpha (panelFade);
    // Clicks pass through a faint panel. Fading in, it takes them from the third call (0.42);
    // fading out from 1, it lets go on the fifth (0.30).
    const bool interactive = visible && panelFade > 0.35f;
    if (interactive != panelInteractive)
    {
        panelInteractive = interactive;
        panel->setInterceptsMouseClicks (interactive, interactive);
    }
    if (visible)
        panel->toFront (false);
}

int PolarSampleComponent::getThreeDDotCount (int group) const noexcept
{
    // Group 0 counts the unfolded dots, group 1 the folded ones; other numbers go to the nearer of
    // the two.
    return threeDDots[(size_t) juce::jlimit (0, 1, group)];
}

int PolarSampleComponent::getThreeDStemCount() const noexcept
{
    return threeDStems;
}

void PolarSampleComponent::rebuildThreeDPoints()
{
    // Cleared before the size test, so a component without an area ends up with empty paths and
    // zero counts.
    for (auto& p : stemPaths)
        p.clear();
    for (auto& p : dotPaths)
        p.clear();
    threeDDots = {};
    threeDStems = 0;
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (w < 1.0f || h < 1.0f)
        return;

    const auto camera = computePerspectiveCamera (w, h, 1.0f, yaw, pitch, roll, depth);

    double sum = 0.0;
    for (const auto& e : ring)
        sum += (double) ((e.left * e.left + e.right * e.right) / 2.0f);
    const auto ms = (float) (sum / ringSize);
    // The level is the RMS over the whole ring, bent upwards so that quiet signals still show:
    // 0.25 gives about 0.63, and from about 0.58 on it is 1.
    const auto target = juce::jlimit (0.0f, 1.0f, 1.35f * std::pow (std::sqrt (ms), 0.55f));
    // Rises by 14% of the gap per rebuild and falls by 2.5%, so its speed follows how often this
    // method runs.
    smoothedLevel += (target > smoothedLevel ? 0.14f : 0.025f) * (target - smoothedLevel);
    if (std::abs (smoothedLevel - target) < 0.001f)
        smoothedLevel = target;

    for (int i = 0; i < ringSize; ++i)
    {
        const auto& e = ring[(size_t) i];
        const auto m = std::sqrt (e.left * e.left + e.right * e.right);
        // Written as a negation so that NaN is skipped along with near silence.
        if (! (m > 0.01f))
            continue;
        // Right alone lies at 45 degrees, equal channels at 90 and left alone at 135. A negative
        // sum gives a negative angle, which is turned by half a circle onto the same half disc and
        // marked as folded: left = right = -0.5 goes from -90 to 90 degrees.
        auto theta = std::atan2 (e.left + e.right, e.right - e.left);
        const bool folded = theta < 0.0f;
        if (folded)
            theta += pi;
        const auto v = juce::jmin (1.0f, m);
        const auto fx = v * std::cos (theta), fz = v * std::sin (theta);
        // A negative height means that the entry has none of its own, so the smoothed level stands
        // in.
        const auto s = e.height >= 0.0f ? juce::jmin (1.0f, e.height) : smoothedLevel;
        // At s = 1 the dot lies on the unit dome, since v squared plus lift squared is 1; lower
        // levels sink below it. With v = 0.6 and s = 0.25 the lift is 0.5 * 0.8 = 0.4.
        const auto lift = std::sqrt (s) * std::sqrt (juce::jmax (0.0f, 1.0f - v * v));
        const auto pf = projectPerspectivePoint (camera, fx, 0.0f, fz);
        const auto pd = projectPerspectivePoint (camera, fx, lift, fz);
        if (! finite (pf) || ! finite (pd))
            continue;
        // Twelve level steps per group let the painter set one colour per path instead of one per
        // dot. s = 0.5 gives step 6, or index 18 when folded; s = 1 would give 12 and is held at
        // 11.
        const auto b = juce::jlimit (0, 11, (int) std::floor (12.0f * s));
        const auto index = (size_t) (b + (folded ? 12 : 0));
        const auto size = juce::jlimit (1.1f, 2.35f, (((float) b + 0.5f) / 12.0f * 1.2f + 1.05f) * pd.factor);
        dotPaths[index].addEllipse (pd.x - size / 2.0f, pd.y - size / 2.0f, size, size);
        ++threeDDots[folded ? 1 : 0];
        // Every eighth ring slot may have a stem from the floor to its dot. The count is of slots,
        // not of drawn dots, so a skipped slot leaves no stem.
        if (i % 8 == 0 && s > 0.06f)
        {
            stemPaths[index].startNewSubPath (pf.x, pf.y);
            stemPaths[index].lineTo (pd.x, pd.y);
            ++threeDStems;
        }
    }
}

void PolarSampleComponent::paintThreeD (juce::Graphics& g, float w, float h)
{
    using namespace StereoColours;
    renderThreeDBackground (g, w, h);

    // All stems go down before the first dot, so no stem crosses over a dot. The index must match
    // the one in rebuildThreeDPoints: group * 12 + step.
    for (int group = 0; group < 2; ++group)
    {
        const auto colour = group == 0 ? scopeTrace.get() : scopeAccent.get();
        for (int b = 0; b < 12; ++b)
        {
            const auto& path = stemPaths[(size_t) (group * 12 + b)];
            if (path.isEmpty())
                continue;
            // The middle of the step stands for its level: stem opacity runs from about 0.05 at
            // step 0 to 0.19 at step 11.
            const auto level = ((float) b + 0.5f) / 12.0f;
            g.setColour (colour.withAlpha (alphaByte (level * 0.16f + 0.04f)));
            g.strokePath (path, juce::PathStrokeType (level * 0.3f + 0.36f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    for (int group = 0; group < 2; ++group)
    {
        const auto colour = group == 0 ? scopeTrace.get() : scopeAccent.get();
        for (int b = 0; b < 12; ++b)
        {
            const auto& path = dotPaths[(size_t) (group * 12 + b)];
            if (path.isEmpty())
                continue;
            g.setColour (colour.withAlpha (alphaByte (((float) b + 0.5f) / 12.0f * 0.44f + 0.48f)));
            g.fillPath (path);
        }
    }
}

void PolarSampleComponent::renderThreeDBackground (juce::Graphics& g, float w, float h)
{
    const auto camera = computePerspectiveCamera (w, h, 1.0f, yaw, pitch, roll, depth);
    // The camera is captured by value, so the drawing code does not depend on this call's locals.
    threeDBackground.draw (g, 0, 0, getWidth(), getHeight(), StereoColours::scopeColourHash(), [camera] (juce::Graphics& layer, int, int)
        {
        using namespace StereoColours;
        const auto at = [&camera] (float x, float y, float z)
        {
            const auto p = projectPerspectivePoint (camera, x, y, z);
            return juce::Point<float> (p.x, p.y);
        };
        const auto halfCircle = [&at] (float r)
        {
            juce::Path p;
            for (int n = 0; n <= 48; ++n)
            {
                const auto a = (float) n * pi / 48.0f;
                const auto q = at (r * std::cos (a), 0.0f, r * std::sin (a));
                if (n == 0)
                    p.startNewSubPath (q);
                else
                    p.lineTo (q);
            }
            return p;
        };

        // The arc ends at the left rim, and the line back to the right rim runs along the
        // diameter, closing a half disc.
        auto outline = halfCircle (1.0f);
        outline.lineTo (at (-1.0f, 0.0f, 0.0f));
        outline.lineTo (at (1.0f, 0.0f, 0.0f));
        outline.closeSubPath();

        const auto back = at (0.0f, 0.0f, 1.0f), origin = at (0.0f, 0.0f, 0.0f);
        juce::ColourGradient fill (scopeBackground.withAlpha ((juce::uint8) 76), back, scopeBackground.withAlpha ((juce::uint8) 20), origin, false);
        fill.addColour (0.4, scopeTrace.withAlpha ((juce::uint8) 18));
        fill.addColour (1.0, scopeBackground.withAlpha ((juce::uint8) 46));
        layer.setGradientFill (fill);
        layer.fillPath (outline);

        for (auto r : { 0.25f, 0.5f, 0.75f, 1.0f })
        {
            layer.setColour (scopeGrid.withAlpha ((juce::uint8) (r < 1.0f ? 119 : 168)));
            layer.strokePath (halfCircle (r), juce::PathStrokeType (r < 1.0f ? 0.55f : 0.95f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        layer.setColour (scopeGrid.withAlpha ((juce::uint8) 119));
        // These are the angles of the dots: the spoke at 45 degrees marks right alone, the one at
        // 135 left alone.
        for (auto degrees : { 0.0f, 45.0f, 90.0f, 135.0f, 180.0f })
        {
            const auto a = juce::degreesToRadians (degrees);
            layer.drawLine (juce::Line<float> (origin, at (std::cos (a), 0.0f, std::sin (a))), 0.7f);
        }

        const juce::PathStrokeType wire (0.45f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        layer.setColour (scopeGrid.withAlpha ((juce::uint8) 56));
        // A ring at elevation e has radius cos e and height sin e: at 60 degrees, 0.5 and about
        // 0.87. This is the dome that dots of full level touch.
        for (auto elevation : { 15.0f, 30.0f, 45.0f, 60.0f, 75.0f })
        {
            const auto e = juce::degreesToRadians (elevation);
            juce::Path latitude;
            for (int n = 0; n <= 48; ++n)
            {
                const auto a = (float) n * pi / 48.0f;
                const auto q = at (std::cos (e) * std::cos (a), std::sin (e), std::cos (e) * std::sin (a));
                if (n == 0)
                    latitude.startNewSubPath (q);
                else
                    latitude.lineTo (q);
            }
            layer.strokePath (latitude, wire);
        }
        for (auto azimuth : { 0.0f, 30.0f, 60.0f, 90.0f, 120.0f, 150.0f, 180.0f })
        {
            const auto a = juce::degreesToRadians (azimuth);
            juce::Path meridian;
            // Each quarter circle climbs from the rim to the top of the dome.
            for (int n = 0; n <= 24; ++n)
            {
                const auto e = (float) n * (pi / 2.0f) / 24.0f;
                const auto q = at (std::cos (e) * std::cos (a), std::sin (e), std::cos (e) * std::sin (a));
                if (n == 0)
                    meridian.startNewSubPath (q);
                else
                    meridian.lineTo (q);
            }
            layer.strokePath (meridian, wire);
        }

        // The outline comes last so that it stays on top of the wires.
        layer.setColour (scopeGrid.withAlpha ((juce::uint8) 184));
        layer.strokePath (outline, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); });
}
