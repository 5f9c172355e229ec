/*
 * Decides which editor sizes are acceptable, reads and writes the stored size in the state tree,
 * and fits a size to the display in use. A stored pair counts only if it passes the size test as a
 * whole, whereas the fitting clamps each side on its own and ignores the aspect ratio.
 */
#include "ui/editor/EditorSizing.h"

#include <cmath>
#include <limits>

namespace EditorSizing
{
bool isValidEditorSize (int width, int height)
{
    if (width < minimumWidth || height < minimumHeight || width > maximumWidth || height > maximumHeight)
        return false;

    // The limits alone would let 2550 x 1000 through; its ratio of 2.55 is rejected here.
    const auto aspect = (double) width / (double) height;
    return aspect >= 1.0 && aspect <= 2.4;
}

int readIntProperty (const juce::ValueTree& state, const juce::Identifier& property, int fallback)
{
    const auto& value = state.getProperty (property);
    double number = 0.0;

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        number = (double) value;
    }
    else if (value.isString())
    {
        // A state restored from its saved form holds its numbers as text.
        const auto text = value.toString().trim();
        const auto digits = text.trimCharactersAtStart ("+-");
        // At most one sign may lead: "-12.5" passes, while "--5" and "1e3" give the fallback.
        if (digits.isEmpty() || ! digits.containsOnly ("0123456789.") || text.length() - digits.length() > 1)
            return fallback;
        number = text.getDoubleValue();
    }
    else
    {
        return fallback;
    }

    if (! std::isfinite (number))
        return fallback;

    // Limited before the cast, since casting a double outside the int range is undefined. A
    // fraction is cut off, so 960.7 gives 960.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), number);
}

bool readStoredSize (const juce::ValueTree& state, int& width, int& height)
{
    // A property that is missing or not a number reads as 0 and fails the test.
    const auto w = readIntProperty (state, widthProperty, 0);
    const auto h = readIntProperty (state, heightProperty, 0);
    if (! isValidEditorSize (w, h))
        return false;

    width = w;
    height = h;
    return true;
}

void clampSizeToArea (juce::Rectangle<int> userArea, int& width, int& height, int minW, int minH)
{
    // The minimum wins on a small display: with minW 900, an area 800 wide gives max (900, 760) =
    // 900, which also keeps the limits in order for jlimit.
    const auto maxW = juce::jmax (minW, userArea.getWidth() - displayMargin);
    const auto maxH = juce::jmax (minH, userArea.getHeight() - displayMargin);
    width = juce::jlimit (minW, maxW, width);
    height = juce::jlimit (minH, maxH, height);
}

bool SizeSave::persist (juce::ValueTree state, int width, int height)
{
    // Cleared before the write, so a resize that the write sets off can schedule a save of its
    // own.
    pending.store (false);
    return write (state, width, height);
}

bool SizeSave::write (juce::ValueTree state, int width, int height)
{
    // Compared as integers, so a stored text "960" equals 960 and causes no write.
    if (width <= 0 || height <= 0
        || (readIntProperty (state, widthProperty, 0) == width && readIntProperty (state, heightProperty, 0) == height))
        return false;

    state.setProperty (widthProperty, width, nullptr);
    state.setProperty (heightProperty, height, nullptr);
    return true;
}
} // namespace EditorSizing

void clampSizeToDisplay (const juce::Component& component, int& width, int& height, int minW, int minH)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;

    const auto usable = [] (juce::Rectangle<int> r)
    { return r.getWidth() > 0 && r.getHeight() > 0; };

    // A component that has no size yet gives no usable bounds, so its parent is asked next.
    if (const auto own = component.getScreenBounds(); usable (own))
        display = displays.getDisplayForRect (own);

    if (display == nullptr)
        if (auto* parent = component.getParentComponent())
            if (const auto bounds = parent->getScreenBounds(); usable (bounds))
                display = displays.getDisplayForRect (bounds);

    if (display == nullptr)
        display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display == nullptr)
    {
        width = juce::jmax (width, minW);
        height = juce::jmax (height, minH);
        return;
    }

    EditorSizing::clampSizeToArea (display->userArea, width, height, minW, minH);
}
