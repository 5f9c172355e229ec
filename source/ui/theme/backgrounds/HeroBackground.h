#pragma once

#include "ui/theme/ThemeSeeds.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  The hero scene of the picture styles "Tessaly", "Sound Ripples", "Synth Terrain" and
    "Vira Hearing Pulse": a theme-coloured backdrop, a large wave picture recoloured to the
    theme, two soft glows and a faint logo mark, composed on a 3508 x 2481 design canvas. */
namespace HeroBackground
{
/** One embedded wave picture and where it sits on the canvas. */
struct WaveArt
{
    const void* imageData = nullptr;
    int imageSize = 0;
    float widthFraction = 1.0f; // automatic placement: width share of the canvas
    float offsetX = 0.0f; // automatic placement: x on the canvas
    float offsetY = 0.0f; // automatic placement: extra downward shift, canvas units
    float fixedScale = 0.0f; // above 0: explicit placement instead
    float fixedX = 0.0f, fixedY = 0.0f;
    bool unmirrored = false; // undo the scene's mirror for the picture
    bool aspectStretch = false; // scale the picture vertically by the canvas aspect
};

/** The four pictures, for style indices 23 to 26 (index 0 to 3 here; others give the first). */
WaveArt getWaveArt (int record);

/** Everything that decides one rendered scene. */
struct Style
{
    Theme::ThemeSeeds seeds;
    juce::Colour baseColour { 0xff060010 };
    juce::Colour glowColour { 0xff650175 };
    float glowStrength = 1.0f;
    juce::Colour logoColourA { 0xff511ce3 };
    juce::Colour logoColourB { 0xffd116ea };
    float logoAlpha = 10.0f / 255.0f;
    WaveArt waveArt = getWaveArt (0);
    float brightness = 1.0f;
    float lightAmount = 0.0f;
    bool mirrored = true;
};

/** The style of a theme: remapped backdrop, glow and logo colours; a light theme keeps its
    own background, full brightness and a glow in the pastel accent, and washes the picture. */
Style makeStyle (const Theme::ThemeSeeds& seeds, bool mirrored, float brightness);

/** Same seeds, base colour, picture data, brightness and light amount. */
bool styleEquals (const Style& a, const Style& b);

/** False only for the default seeds at brightness 1 without a light wash: the raw picture. */
bool isThemed (const Style& style);

/** The picture's PNG decoded (null when it does not decode). Any thread. */
juce::Image decodeWave (const WaveArt& art);

/** The picture recoloured for the style (the decoded picture when the style is not themed).
    Returns null when `cancel` becomes set. Any thread. */
juce::Image recolourWave (const Style& style, const juce::Image& decoded, const std::atomic<bool>* cancel = nullptr);

/** Draws the scene into an area. */
struct Renderer
{
    static void render (juce::Graphics& g, juce::Rectangle<float> area, const Style& style, const juce::Image& wave);

    /** The picture at half its size (odd last rows and columns dropped), each pixel the mean
        of a block of 2 x 2; every pixel of the result is written. */
    static juce::Image halve (const juce::Image& picture);

    /** The logo mark: the largest path of the embedded logo; built once, thread-safe. */
    static const juce::Path& getLogoMarkPath();
};

/** Makes theme changes build the "Tessaly" picture of the new theme ahead of use (once). */
void installThemePrefetch();
} // namespace HeroBackground
