/*
 * Encodes a text into a grid of dark and light modules when it is set, then paints from that
 * stored grid. modules and size change together: a size of 0 means there is no grid to index, and
 * paint leaves early. paint and moduleBounds derive the same centred square, size + 4 modules
 * wide, so modules and background line up.
 */
#include "ui/signin/QrCodeComponent.h"

#include <qrcodegen/qrcodegen.hpp>

#include <cmath>

QrCodeComponent::QrCodeComponent()
{
    setInterceptsMouseClicks (false, false);
}

QrCodeComponent::~QrCodeComponent() = default;

void QrCodeComponent::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    modules.clear();
    size = 0;

    if (text.isNotEmpty())
    {
        ++encodes;
        try
        {
            const auto code = qrcodegen::QrCode::encodeText (text.toRawUTF8(), qrcodegen::QrCode::Ecc::MEDIUM);
            const auto n = code.getSize();
            modules.resize ((size_t) (n * n));
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    modules[(size_t) (y * n + x)] = code.getModule (x, y);
            size = n;
        }
        catch (const std::exception&)
        {
            // Encoding throws when a text is too long for a QR code. text keeps the new value, so
            // setting it again does not retry.
            modules.clear();
            size = 0;
        }
    }

    repaint();
}

juce::Rectangle<int> QrCodeComponent::moduleBounds (int x, int y) const
{
    const auto side = (float) juce::jmin (getWidth(), getHeight());
    const auto left = ((float) getWidth() - side) * 0.5f;
    const auto top = ((float) getHeight() - side) * 0.5f;
    const auto m = side / (float) (size + 4);
    // Both edges are rounded from shared grid lines, so neighbours meet without gaps. With a side
    // of 90 and 21 modules, m is 3.6: module 0 spans 7 to 11 and module 1 spans 11 to 14.
    const auto x0 = juce::roundToInt (left + (float) (x + 2) * m), y0 = juce::roundToInt (top + (float) (y + 2) * m);
    const auto x1 = juce::roundToInt (left + (float) (x + 3) * m), y1 = juce::roundToInt (top + (float) (y + 3) * m);
    return { x0, y0, x1 - x0, y1 - y0 };
}

void QrCodeComponent::paint (juce::Graphics& g)
{
    if (size < 1)
        return;

    const auto side = (float) juce::jmin (getWidth(), getHeight());
    const juce::Rectangle<float> square (((float) getWidth() - side) * 0.5f, ((float) getHeight() - side) * 0.5f, side, side);
    const auto m = side / (float) (size + 4);
    g.setColour (background);
    g.fillRoundedRectangle (square, 1.5f * m);

    g.setColour (foreground);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (isDark (x, y))
                g.fillRect (moduleBounds (x, y));
}
