/*
 * Copies a rectangle of the X root window into a JUCE image, pixel by pixel, over a display
 * connection of its own.
 */
#include "ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return {};

    XSync (display, False);
    const auto root = DefaultRootWindow (display);
    auto* image = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes,
        ZPixmap);

    // Stays an invalid image if XGetImage returns null.
    juce::Image result;
    if (image != nullptr)
    {
        // Needs no clearing, as the loops write every pixel.
        result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                // Assumes red in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x336699 gives
                // 0x33, 0x66, 0x99.
                result.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
            }
        }
        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return result;
}
