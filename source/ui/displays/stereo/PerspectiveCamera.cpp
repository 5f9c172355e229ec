/*
 * Projects scene points to the screen and finds the camera that fits a dome into a view. The fit
 * runs the projection itself with a provisional camera, measures the resulting box, then derives
 * scale and centre from it. The rotation terms and the distance therefore have to be set before
 * measuring, and scale and centre after it.
 */
#include "ui/displays/stereo/PerspectiveCamera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr float degreesToRadians = 0.017453292f;

struct DomeTables
{
    std::array<float, 9> cosElevation {}, sinElevation {};
    std::array<float, 17> cosAzimuth {}, sinAzimuth {};

    // Nine elevations cover 0 to 90 degrees and seventeen azimuths 0 to 180, both in steps of
    // 11.25, so the samples lie where z is not negative.
    DomeTables()
    {
        for (size_t i = 0; i < 9; ++i)
        {
            const auto e = (float) i * 11.25f * degreesToRadians;
            cosElevation[i] = std::cos (e);
            sinElevation[i] = std::sin (e);
        }
        for (size_t j = 0; j < 17; ++j)
        {
            const auto a = (float) j * 11.25f * degreesToRadians;
            cosAzimuth[j] = std::cos (a);
            sinAzimuth[j] = std::sin (a);
        }
    }
};

const DomeTables& domeTables()
{
    static const DomeTables tables;
    return tables;
}
} // namespace

ProjectedPoint projectPerspectivePoint (const PerspectiveCamera& c, float x, float y, float z) noexcept
{
    const float x1 = c.cosYaw * x - c.sinYaw * z;
    const float z1 = c.sinYaw * x + c.cosYaw * z;
    const float y2 = c.sinPitch * z1 + c.cosPitch * y;
    const float d = c.cosPitch * z1 - c.sinPitch * y;
    // At distance 3.25 a point at depth 0 keeps factor 1 and one at depth 1 gets 3.25 / 4.25,
    // about 0.76. The lower limit on the divisor keeps points at or behind the eye from dividing
    // by zero or flipping.
    const float k = c.distance / std::max (d + c.distance, 0.2f * c.distance);
    return { c.centreX + (x1 * c.cosRoll - y2 * c.sinRoll) * k * c.scale,
        c.centreY - (y2 * c.cosRoll + x1 * c.sinRoll) * k * c.scale,
        d,
        k };
}

PerspectiveCamera computePerspectiveCamera (float w, float h, float zoom, float yaw, float pitch, float roll, float depth) noexcept
{
    PerspectiveCamera c;
    c.cosYaw = std::cos (yaw * degreesToRadians);
    c.sinYaw = std::sin (yaw * degreesToRadians);
    c.cosPitch = std::cos (pitch * degreesToRadians);
    c.sinPitch = std::sin (pitch * degreesToRadians);
    c.cosRoll = std::cos (roll * degreesToRadians);
    c.sinRoll = std::sin (roll * degreesToRadians);
    c.distance = 3.25f / std::clamp (depth, 0.5f, 2.5f);

    constexpr auto inf = std::numeric_limits<float>::infinity();
    float minX = inf, maxX = -inf, minY = inf, maxY = -inf;
    bool any = false;
    const auto include = [&] (const ProjectedPoint& p)
    {
        if (! std::isfinite (p.x) || ! std::isfinite (p.y))
            return;
        any = true;
        minX = std::min (minX, p.x);
        maxX = std::max (maxX, p.x);
        minY = std::min (minY, p.y);
        maxY = std::max (maxY, p.y);
    };

    // The camera still has centre 0 and scale 1 here, so the box comes out unscaled around the
    // origin.
    include (projectPerspectivePoint (c, 0.0f, 0.0f, 0.0f));
    const auto& t = domeTables();
    for (size_t i = 0; i < 9; ++i)
        for (size_t j = 0; j < 17; ++j)
            include (projectPerspectivePoint (c, t.cosElevation[i] * t.cosAzimuth[j], t.sinElevation[i], t.cosElevation[i] * t.sinAzimuth[j]));
    // Without a finite point the limits are still infinite, and their sum would make the centre
    // NaN.
    if (! any)
        minX = maxX = minY = maxY = 0.0f;

    const float mx = std::clamp (0.055f * w, 10.0f, 28.0f), my = std::clamp (0.055f * h, 10.0f, 28.0f);
    const float aw = std::max (1.0f, w - 2.0f * mx), ah = std::max (1.0f, h - 2.0f * my);
    c.scale = std::min (ah / std::max (maxY - minY, 0.001f), aw / std::max (maxX - minX, 0.001f)) * 0.96f * std::clamp (zoom, 0.01f, 1.0f);
    // Moves the middle of the box to the middle of the view: with w = 200, a box from -0.5 to 1
    // and scale 100, the centre is 75 and the box spans 25 to 175.
    c.centreX = aw / 2.0f + mx - (maxX + minX) / 2.0f * c.scale;
    c.centreY = ah / 2.0f + my - (maxY + minY) / 2.0f * c.scale;
    return c;
}
