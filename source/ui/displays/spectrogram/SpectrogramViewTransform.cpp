/*
 * Maps the data box of frequency, level and time to screen points. compute projects the box's
 * corners with projectPoint, then derives one scale and offset that centre the result in the area;
 * toScreen runs the same projection and applies them. The settings passed to toScreen have to be
 * those given to compute, since the transform stores the fit but not the settings themselves.
 * frequencyToX and timeDepthFor stand apart and supply the axis coordinates.
 */
#include "ui/displays/spectrogram/SpectrogramViewTransform.h"

#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;

float radians (float degrees)
{
    return degrees * pi / 180.0f;
}

// Cubic from p0 at t = 0 to p1 at t = 1 with end slopes m0 and m1. The slopes are per unit of the
// whole axis, so s, the segment's length on that axis, converts them to slopes per unit of t.
float hermite (float t, float p0, float p1, float m0, float m1, float s)
{
    const auto t2 = t * t, t3 = t2 * t;
    return (2.0f * t3 - 3.0f * t2 + 1.0f) * p0 + (t3 - 2.0f * t2 + t) * s * m0 + (3.0f * t2 - 2.0f * t3) * p1 + (t3 - t2) * s * m1;
}

// These placements turn the box about its front reference corner; the others turn it about its
// centre.
bool isFront (int placement)
{
    return placement == 2 || placement == 3;
}

// A larger perspective brings the camera nearer and strengthens the foreshortening. For a 400 x
// 200 plot with d = 320 and perspective 1.15, y0 is 320 and the distance about 807.
float cameraDistanceFor (const SpectrogramViewSettings& s, int plotWidth, int plotHeight, float d)
{
    const auto y0 = std::max ((float) (plotWidth + plotHeight) / 2.0f, d);
    return std::max (2.9f * y0 / std::clamp (s.perspective, 0.5f, 2.5f), 1.1f * y0);
}
} // namespace

float SpectrogramViewSettings::getUiScale() const noexcept
{
    if (componentWidth <= 0 || componentHeight <= 0)
        return 1.0f;
    return std::clamp (std::min ((float) componentHeight / 250.0f, (float) componentWidth / 340.0f), 0.8f, 1.5f);
}

float SpectrogramViewSettings::getLabelFontHeight() const noexcept
{
    return std::clamp (12.0f * getUiScale(), 10.0f, 16.0f);
}

float SpectrogramViewTransform::frequencyToX (float f, float gridWarp) noexcept
{
    if (! std::isfinite (f) || f <= 0.0f)
        return 0.0f;

    // 20 Hz to 20 kHz spans three decades, so q runs from 0 to 1, and e, the place of 1 kHz, is
    // about 0.566.
    const auto q = std::log10 (std::clamp (f, 20.0f, 20000.0f) / 20.0f) / 3.0f;
    const auto e = std::log10 (1000.0f / 20.0f) / 3.0f;
    const auto h = std::clamp (0.35f - 0.34f * gridWarp, 0.05f, 0.95f);
    const auto l = h / e, m = (1.0f - h) / (1.0f - e);
    // The harmonic mean of the two segments' slopes serves both at 1 kHz, so the curve has no kink
    // there and never turns back. Without warp, l is about 0.62, m about 1.50 and c about 0.87.
    const auto c = (l > 0.0f && m > 0.0f) ? 2.0f * l * m / (l + m) : 1.0f;
    const auto r = q <= e ? hermite (q / e, 0.0f, h, l, c, e) : hermite ((q - e) / (1.0f - e), h, 1.0f, c, m, 1.0f - e);
    return std::isfinite (r) ? std::clamp (r, 0.0f, 1.0f) : 0.0f;
}

float SpectrogramViewTransform::timeDepthFor (int visibleRows, float timeDepthScale) noexcept
{
    return visibleRows <= 1 ? 0.0f : std::max ((float) (visibleRows - 1) / 179.0f, 0.0f) * timeDepthScale;
}

SpectrogramViewTransform::ViewPoint SpectrogramViewTransform::projectPoint (const SpectrogramViewSettings& s, float u, float level, float z,
    int wp, int hp, float reference, float timeScale)
{
    u = std::clamp (u, 0.0f, 1.0f);
    // levelToY grows downwards, so subtracting the reference puts it at y = 0 and higher levels at
    // negative y. This branch uses neither roll nor perspective. At yaw -60, pitch 25 and depth
    // 320, one time unit moves a point about 277 right and 135 up.
    if (! s.projection3D)
    {
        // Classic: each time unit shifts a slice by a fixed vector.
        return { (float) wp * u - std::sin (radians (s.yaw)) * s.depth * z,
            (s.levelToY (level, hp) - s.levelToY (reference, hp)) - std::sin (radians (s.pitch)) * s.depth * z, z };
    }

    const auto d = std::max (timeScale * s.depth, 1.0f);
    const auto front = isFront (s.placement);
    const auto cx = front ? 0.0f : (float) wp / 2.0f, cy = front ? 0.0f : (float) hp / 2.0f, cz = front ? 0.0f : d / 2.0f;
    const auto px = (float) wp * u - cx;
    // Here y points up, the reverse of the branch above; the minus sign in the returned y turns it
    // back to screen direction.
    const auto py = (s.levelToY (reference, hp) - s.levelToY (level, hp)) - cy;
    const auto pz = s.depth * z - cz;

    const auto yaw = radians (s.yaw), pitch = radians (s.pitch), roll = radians (s.roll);
    // The order matters: yaw mixes across and depth, pitch mixes that depth with height, and roll
    // turns the result in the picture plane.
    const auto X = px * std::cos (yaw) - pz * std::sin (yaw);
    const auto V = px * std::sin (yaw) + pz * std::cos (yaw);
    const auto Wd = V * std::cos (pitch) - py * std::sin (pitch);
    const auto Hv = V * std::sin (pitch) + py * std::cos (pitch);
    const auto Xr = X * std::cos (roll) - Hv * std::sin (roll);
    const auto Yr = Hv * std::cos (roll) + X * std::sin (roll);
    const auto zc = Wd + cz;
    const auto camera = cameraDistanceFor (s, wp, hp, d);
    // Points at zc = 0 keep their size and farther ones shrink. The lower limit caps the
    // enlargement at 5 and keeps the divisor positive for points near or behind the camera.
    const auto k = camera / std::max (camera + zc, 0.2f * camera);
    return { k * (Xr + cx), -k * (Yr + cy), zc };
}

juce::Rectangle<float> SpectrogramViewTransform::projectedBounds (const SpectrogramViewSettings& s, int wp, int hp, float reference,
    float timeScale)
{
    auto minX = std::numeric_limits<float>::max(), minY = minX;
    auto maxX = -minX, maxY = -minX;
    for (const auto u : { 0.0f, 1.0f })
        for (const auto level : { reference, s.maxDb })
            for (const auto z : { 0.0f, timeScale })
            {
                const auto p = projectPoint (s, u, level, z, wp, hp, reference, timeScale);
                minX = std::min (minX, p.x), maxX = std::max (maxX, p.x);
                minY = std::min (minY, p.y), maxY = std::max (maxY, p.y);
            }
    return { minX, minY, maxX - minX, maxY - minY };
}

SpectrogramViewTransform SpectrogramViewTransform::compute (const SpectrogramViewSettings& s, juce::Rectangle<float> area, int wp, int hp,
    float timeDepth)
{
    SpectrogramViewTransform t;
    t.area = area;
    const auto g = std::clamp (4.0f * s.getUiScale(), 2.0f, 6.0f);
    const auto xs = std::max (4.0f * s.getLabelFontHeight(), area.getX() + g);
    const auto yt = area.getY() + g;
    // The left edge can move in for the label margin while the right edge stays. With area x 0,
    // width 400, g 4 and label height 12, xs is 48 and aw is 348, ending at 396.
    const auto aw = std::max (std::max (area.getWidth() - 2.0f * g, 0.0f) + area.getX() + g - xs, 0.0f);
    const auto ah = std::max (area.getHeight() - 2.0f * g, 0.0f);

    t.referenceLevel = std::max (s.minDb, -100.0f);
    t.timeOrigin = -0.5f;
    // At least one time unit, so a short history does not flatten the box.
    t.timeScale = std::max (timeDepth, 1.0f);
    const auto d = std::max (t.timeScale * s.depth, 1.0f);
    t.cameraDistance = cameraDistanceFor (s, wp, hp, d);
    t.plotWidth = wp;
    t.plotHeight = hp;
    t.projection3D = s.projection3D;

    t.bounds = projectedBounds (s, wp, hp, t.referenceLevel, t.timeScale);
    // One factor for both axes keeps the proportions; the tighter side decides. The divisors are
    // at least 1, so an empty box cannot divide by zero.
    t.scale = std::clamp (std::min (aw / std::max (t.bounds.getWidth(), 1.0f), ah / std::max (t.bounds.getHeight(), 1.0f)), 0.05f, 18.0f);
    // Half the spare width centres the box, and the last term cancels the box's own left edge,
    // which is often not 0.
    t.offsetX = (aw - t.scale * t.bounds.getWidth()) / 2.0f + xs - t.scale * t.bounds.getX();
    t.offsetY = (ah - t.scale * t.bounds.getHeight()) / 2.0f + yt - t.scale * t.bounds.getY();

    const auto front = isFront (s.placement);
    // These centres and the sines and cosines below repeat what projectPoint works out for itself,
    // so a change to either has to be made in both.
    t.centreX = front ? 0.0f : (float) wp / 2.0f;
    t.centreY = front ? 0.0f : (float) hp / 2.0f;
    t.centreZ = front ? 0.0f : d / 2.0f;
    t.cosYaw = std::cos (radians (s.yaw)), t.sinYaw = std::sin (radians (s.yaw));
    t.cosPitch = std::cos (radians (s.pitch)), t.sinPitch = std::sin (radians (s.pitch));
    t.cosRoll = std::cos (radians (s.roll)), t.sinRoll = std::sin (radians (s.roll));
    t.floorY = s.levelToY (t.referenceLevel, hp);
    return t;
}

juce::Point<float> SpectrogramViewTransform::toScreen (const SpectrogramViewSettings& s, float u, float level, float time) const
{
    // Subtracting timeOrigin puts time -0.5 on the front plane, z = 0.
    const auto p = projectPoint (s, u, level, time - timeOrigin, plotWidth, plotHeight, referenceLevel, timeScale);
    return { scale * p.x + offsetX, scale * p.y + offsetY };
}
