#pragma once

/** The camera of the polar sample 3D view: screen centre, pixels per scene unit, viewing
    distance and the cosines and sines of yaw, pitch and roll. Scene x points right, y up, z
    away from the viewer; the floor is y = 0. */
struct PerspectiveCamera
{
    float centreX = 0.0f, centreY = 0.0f;
    float scale = 1.0f;
    float distance = 1.0f;
    float cosYaw = 1.0f, sinYaw = 0.0f;
    float cosPitch = 1.0f, sinPitch = 0.0f;
    float cosRoll = 1.0f, sinRoll = 0.0f;
};

/** A scene point on screen: position, depth (positive away from the viewer) and the
    perspective factor (at most 5). */
struct ProjectedPoint
{
    float x = 0.0f, y = 0.0f, depth = 0.0f, factor = 1.0f;
};

/** Projects a scene point through the camera. Pure; any thread. */
ProjectedPoint projectPerspectivePoint (const PerspectiveCamera& camera, float x, float y, float z) noexcept;

/** The camera that centres the projected unit dome (and its origin) in a width x height view
    inside margins, at 96 % of the fitting size times zoom (clamped to [0.01, 1]). Angles in
    degrees; depth is clamped to [0.5, 2.5] and gives the distance 3.25 / depth. Pure. */
PerspectiveCamera computePerspectiveCamera (float width, float height, float zoom, float yawDegrees,
    float pitchDegrees, float rollDegrees, float depth) noexcept;
