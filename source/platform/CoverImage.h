#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Cover art from bytes the program does not control (a media player's picture file). The
    decoders allocate the whole picture the header declares before they read a pixel, so a file
    of a few bytes declaring millions of pixels a side would ask for terabytes: the declared size
    is read first and such a picture is refused undecoded. */
namespace CoverImage
{
/** Largest width or height decoded. */
constexpr int maxSide = 8192;
/** Largest width × height decoded (64 MB as ARGB). */
constexpr juce::int64 maxPixels = 4096 * 4096;

/** The size a PNG, JPEG or GIF header declares (for a GIF: its first picture's); false when
    the bytes hold none of these or end before the size. */
bool readDeclaredSize (const void* data, size_t numBytes, int& width, int& height);

/** The decoded picture, or a null image for anything unreadable, unknown or too large. */
juce::Image decode (const void* data, size_t numBytes);
} // namespace CoverImage
