#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

/** What the spectrogram's 3-D view depends on: level range, camera and axis settings, and the
    component size (for its UI scale). Angles in degrees. */
struct SpectrogramViewSettings
{
    float minDb = -100.0f;
    float maxDb = 0.0f;
    float heightScale = 1.0f;
    float yaw = -60.0f;
    float pitch = 25.0f;
    float roll = 0.0f;
    float depth = 320.0f;
    float perspective = 1.15f;
    bool projection3D = true;
    int placement = 0; // 0 envelope grid, 1 envelope fit, 2 front grid, 3 front anchor
    float gridWarp = 0.0f;
    int componentWidth = 900;
    int componentHeight = 560;

    /** min(height / 250, width / 340) clamped to [0.8, 1.5]; 1 for an empty size. */
    float getUiScale() const noexcept;
    /** 12 x the UI scale, clamped to [10, 16]. */
    float getLabelFontHeight() const noexcept;
    /** Height of a level above the bottom of a box of height h: (1 - n) h, n the level's
        fraction of the range times heightScale, clamped to [0, 1]. */
    float levelToY (float levelDb, int height) const noexcept;
};

// Here, where the compiler can inline it: the slices take it for every point.
inline float SpectrogramViewSettings::levelToY (float levelDb, int height) const noexcept
{
    const auto c = std::isfinite (levelDb) ? std::clamp (levelDb, minDb, maxDb) : minDb;
    auto n = heightScale * (c - minDb) / (maxDb - minDb);
    n = std::isfinite (n) ? std::clamp (n, 0.0f, 1.0f) : 0.0f;
    return (1.0f - n) * (float) height;
}

/** The fitting of the spectrogram's data box (frequency position u 0..1 across, level up, time
    z back) into an area of the component: the projection (oblique "Classic" or perspective
    "True 3D") and the scale and offset that centre the projected box. Pure; one per paint.
*/
struct SpectrogramViewTransform
{
    struct ViewPoint
    {
        float x = 0.0f, y = 0.0f, depth = 0.0f;
    };

    juce::Rectangle<float> area;
    juce::Rectangle<float> bounds;
    float offsetX = 0.0f, offsetY = 0.0f;
    float scale = 1.0f;
    float referenceLevel = -100.0f;
    float timeOrigin = -0.5f;
    float timeScale = 1.0f;
    float cameraDistance = 1.0f;
    int plotWidth = 1, plotHeight = 1;
    bool projection3D = true;
    float centreX = 0.0f, centreY = 0.0f, centreZ = 0.0f;
    float cosYaw = 1.0f, sinYaw = 0.0f, cosPitch = 1.0f, sinPitch = 0.0f, cosRoll = 1.0f, sinRoll = 0.0f;
    float floorY = 0.0f;

    /** Fits the box of plotWidth x plotHeight view units and the time depth into the area. */
    static SpectrogramViewTransform compute (const SpectrogramViewSettings& settings, juce::Rectangle<float> area, int plotWidth,
        int plotHeight, float timeDepth);

    /** A point of the box in view units (before scale and offset); z is the time coordinate
        measured from the front plane. */
    static ViewPoint projectPoint (const SpectrogramViewSettings& settings, float u, float levelDb, float z, int plotWidth,
        int plotHeight, float referenceLevel, float timeScale);

    /** Bounding rectangle of the eight projected corners of the box. */
    static juce::Rectangle<float> projectedBounds (const SpectrogramViewSettings& settings, int plotWidth, int plotHeight,
        float referenceLevel, float timeScale);

    /** Screen point of (u, level, time t), t counted from timeOrigin. */
    juce::Point<float> toScreen (const SpectrogramViewSettings& settings, float u, float levelDb, float t) const;

    /** The warped log axis: 20 Hz at 0, 20 kHz at 1, 1 kHz at 0.35 - 0.34 warp (kept within
        [0.05, 0.95]), monotonic; 0 for a frequency that is not finite or not above 0. */
    static float frequencyToX (float frequencyHz, float gridWarp) noexcept;

    /** Time units of a history of visibleRows rows: (rows - 1) / 179, 0 for one row or none,
        times timeDepthScale. */
    static float timeDepthFor (int visibleRows, float timeDepthScale = 1.0f) noexcept;
};
