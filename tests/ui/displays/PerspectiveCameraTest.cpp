#include "ui/displays/stereo/PerspectiveCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float pi = 3.14159265f;

struct Box
{
    float minX = 1.0e9f, maxX = -1.0e9f, minY = 1.0e9f, maxY = -1.0e9f;
    void add (ProjectedPoint p)
    {
        minX = std::min (minX, p.x);
        maxX = std::max (maxX, p.x);
        minY = std::min (minY, p.y);
        maxY = std::max (maxY, p.y);
    }
};

// The dome drawn densely (finer than the camera's own fit): its box must sit centred.
Box domeBox (const PerspectiveCamera& c)
{
    Box box;
    box.add (projectPerspectivePoint (c, 0, 0, 0));
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 16; ++j)
        {
            const auto e = (float) i * pi / 16.0f, a = (float) j * pi / 16.0f;
            box.add (projectPerspectivePoint (c, std::cos (e) * std::cos (a), std::sin (e), std::cos (e) * std::sin (a)));
        }
    return box;
}
} // namespace

TEST (PerspectiveCamera, DepthSetsTheDistanceWithinItsRange)
{
    const struct
    {
        float depth, distance;
    } cases[] = { { 2.5f, 1.3f }, { 0.5f, 6.5f }, { 1.15f, 3.25f / 1.15f }, { 3.0f, 1.3f }, { 0.1f, 6.5f } };
    for (const auto& c : cases)
        EXPECT_NEAR (computePerspectiveCamera (300, 200, 1, 0, 18, 0, c.depth).distance, c.distance, 1.0e-5f) << c.depth;
}

TEST (PerspectiveCamera, ProjectionOfKnownPoints)
{
    PerspectiveCamera c;
    c.centreX = 100;
    c.centreY = 50;
    c.scale = 10;
    c.distance = 2;

    // Straight on: no perspective at depth 0.
    auto p = projectPerspectivePoint (c, 1, 0, 0);
    EXPECT_FLOAT_EQ (p.x, 110);
    EXPECT_FLOAT_EQ (p.y, 50);
    EXPECT_FLOAT_EQ (p.factor, 1);

    // Twice as far: half the size.
    p = projectPerspectivePoint (c, 1, 1, 2);
    EXPECT_FLOAT_EQ (p.depth, 2);
    EXPECT_FLOAT_EQ (p.x, 105);
    EXPECT_FLOAT_EQ (p.y, 45);

    // Behind the viewer the factor stops at 5.
    EXPECT_FLOAT_EQ (projectPerspectivePoint (c, 0, 0, -10).factor, 5);

    // Yaw 90 degrees turns +x into +z (depth); roll 90 turns the picture a quarter.
    c.cosYaw = 0;
    c.sinYaw = 1;
    p = projectPerspectivePoint (c, 1, 0, 0);
    EXPECT_NEAR (p.depth, 1, 1.0e-6);
    EXPECT_NEAR (p.x, 100, 1.0e-4);
    c.cosYaw = 1;
    c.sinYaw = 0;
    c.cosRoll = 0;
    c.sinRoll = 1;
    p = projectPerspectivePoint (c, 1, 0, 0);
    EXPECT_NEAR (p.x, 100, 1.0e-4);
    EXPECT_NEAR (p.y, 40, 1.0e-4);
}

TEST (PerspectiveCamera, TheDomeIsCentredInsideTheMarginsWhateverTheAngles)
{
    const struct
    {
        float w, h, yaw, pitch, roll, depth;
    } cases[] = {
        { 400, 300, 0, 18, 0, 1.15f },
        { 800, 600, 45, -30, 10, 2.5f },
        { 200, 200, -180, 180, 360, 0.5f },
        { 120, 500, 90, 60, 200, 1.0f },
    };
    for (const auto& k : cases)
    {
        const auto c = computePerspectiveCamera (k.w, k.h, 1, k.yaw, k.pitch, k.roll, k.depth);
        const auto box = domeBox (c);
        const auto mx = std::clamp (0.055f * k.w, 10.0f, 28.0f), my = std::clamp (0.055f * k.h, 10.0f, 28.0f);
        // Centred: equal room on both sides (the dense dome may reach slightly past the fit's points).
        EXPECT_NEAR (box.minX - 0.0f, k.w - box.maxX, 0.03f * k.w) << k.w << "x" << k.h << " yaw " << k.yaw;
        EXPECT_NEAR (box.minY, k.h - box.maxY, 0.03f * k.h) << k.w << "x" << k.h << " yaw " << k.yaw;
        EXPECT_GE (box.minX, mx * 0.9f);
        EXPECT_LE (box.maxX, k.w - mx * 0.9f);
        EXPECT_GE (box.minY, my * 0.9f);
        EXPECT_LE (box.maxY, k.h - my * 0.9f);
        // It fills one of the two directions to about 96 %.
        const auto fillX = (box.maxX - box.minX) / (k.w - 2 * mx), fillY = (box.maxY - box.minY) / (k.h - 2 * my);
        EXPECT_NEAR (std::max (fillX, fillY), 0.96f, 0.03f);
    }
}

TEST (PerspectiveCamera, DefaultViewPutsTheArcBehindTheDiameter)
{
    const auto c = computePerspectiveCamera (400, 300, 1, 0, 18, 0, 1.15f);
    const auto origin = projectPerspectivePoint (c, 0, 0, 0);
    const auto mono = projectPerspectivePoint (c, 0, 0, 1); // 90 degrees: back centre
    const auto rightOnly = projectPerspectivePoint (c, std::cos (pi / 4), 0, std::sin (pi / 4));
    EXPECT_NEAR (mono.x, origin.x, 1.0e-3f);
    EXPECT_LT (mono.y, origin.y);
    EXPECT_GT (mono.depth, 0.0f);
    EXPECT_GT (rightOnly.x, origin.x);
    EXPECT_LT (rightOnly.y, origin.y);

    // Zoom shrinks about the same centre.
    const auto half = computePerspectiveCamera (400, 300, 0.5f, 0, 18, 0, 1.15f);
    EXPECT_NEAR (half.scale, c.scale * 0.5f, 1.0e-3f);
    EXPECT_NEAR (computePerspectiveCamera (400, 300, 7.0f, 0, 18, 0, 1.15f).scale, c.scale, 1.0e-3f);
}
