#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Theme
{
namespace detail
{
    struct ColourTableWriter;

    /** True when no message manager exists yet (static start-up) or this is its thread. */
    bool isColourTableThread() noexcept;
} // namespace detail

/** One entry of the program-wide colour table: reads like a juce::Colour.

        The value is stored as a plain ARGB word so that every slot holds its default from
        static initialisation on, before any code of another file reads it. Reading and
        rewriting belong to the message thread; debug builds assert it on every access.
        Only the theme manager writes slots.
    */
class ColourSlot
{
public:
    constexpr explicit ColourSlot (juce::uint32 defaultArgb) noexcept
        : argb (defaultArgb) {}

    // A copy is a snapshot of the value; assigning is left to the theme manager.
    ColourSlot (const ColourSlot& other) noexcept
        : argb (other.get().getARGB()) {}
    ColourSlot& operator= (const ColourSlot&) = delete;

    /** The current colour. Message thread. */
    juce::Colour get() const noexcept
    {
        jassert (detail::isColourTableThread());
        return juce::Colour (argb);
    }

    operator juce::Colour() const noexcept { return get(); }

    juce::uint32 getARGB() const noexcept { return get().getARGB(); }
    juce::uint8 getAlpha() const noexcept { return get().getAlpha(); }
    juce::uint8 getRed() const noexcept { return get().getRed(); }
    juce::uint8 getGreen() const noexcept { return get().getGreen(); }
    juce::uint8 getBlue() const noexcept { return get().getBlue(); }
    float getFloatAlpha() const noexcept { return get().getFloatAlpha(); }
    float getHue() const noexcept { return get().getHue(); }
    float getSaturation() const noexcept { return get().getSaturation(); }
    float getBrightness() const noexcept { return get().getBrightness(); }
    float getPerceivedBrightness() const noexcept { return get().getPerceivedBrightness(); }
    bool isOpaque() const noexcept { return get().isOpaque(); }
    bool isTransparent() const noexcept { return get().isTransparent(); }

    juce::Colour withAlpha (juce::uint8 alpha) const noexcept { return get().withAlpha (alpha); }
    juce::Colour withAlpha (float alpha) const noexcept { return get().withAlpha (alpha); }
    juce::Colour withMultipliedAlpha (float multiplier) const noexcept { return get().withMultipliedAlpha (multiplier); }
    juce::Colour overlaidWith (juce::Colour foreground) const noexcept { return get().overlaidWith (foreground); }
    juce::Colour interpolatedWith (juce::Colour other, float proportion) const noexcept { return get().interpolatedWith (other, proportion); }
    juce::Colour withHue (float hue) const noexcept { return get().withHue (hue); }
    juce::Colour withSaturation (float saturation) const noexcept { return get().withSaturation (saturation); }
    juce::Colour withBrightness (float brightness) const noexcept { return get().withBrightness (brightness); }
    juce::Colour withMultipliedSaturation (float multiplier) const noexcept { return get().withMultipliedSaturation (multiplier); }
    juce::Colour withMultipliedBrightness (float multiplier) const noexcept { return get().withMultipliedBrightness (multiplier); }
    juce::Colour brighter (float amount = 0.4f) const noexcept { return get().brighter (amount); }
    juce::Colour darker (float amount = 0.4f) const noexcept { return get().darker (amount); }
    juce::Colour contrasting (float amount = 1.0f) const noexcept { return get().contrasting (amount); }
    juce::String toString() const { return get().toString(); }

    bool operator== (const ColourSlot& other) const noexcept { return get() == other.get(); }
    bool operator!= (const ColourSlot& other) const noexcept { return get() != other.get(); }
    bool operator== (juce::Colour other) const noexcept { return get() == other; }
    bool operator!= (juce::Colour other) const noexcept { return get() != other; }

private:
    friend struct detail::ColourTableWriter;

    juce::uint32 argb;
};

inline bool operator== (juce::Colour a, const ColourSlot& b) noexcept { return b == a; }
inline bool operator!= (juce::Colour a, const ColourSlot& b) noexcept { return b != a; }
} // namespace Theme
