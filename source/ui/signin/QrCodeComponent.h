#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Draws a QR code of a text (medium error correction, the smallest version that fits) on a
    light square with a two-module quiet zone. Encodes only when the text changes; a text that
    cannot be encoded shows nothing. Takes no clicks. Message thread only.
*/
class QrCodeComponent : public juce::Component
{
public:
    QrCodeComponent();
    ~QrCodeComponent() override;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    /** Modules per side; 0 when there is nothing to show. */
    int getModuleCount() const noexcept { return size; }
    bool isDark (int x, int y) const noexcept { return modules[(size_t) (y * size + x)]; }
    /** How many times the text was encoded (a repeated text is not encoded again). */
    int getEncodeCount() const noexcept { return encodes; }

    /** The square a module is filled into, in component coordinates. */
    juce::Rectangle<int> moduleBounds (int x, int y) const;

    void paint (juce::Graphics&) override;

    juce::Colour foreground { 0xff000000 };
    juce::Colour background { 0xffffffff };

private:
    juce::String text;
    std::vector<bool> modules;
    int size = 0;
    int encodes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QrCodeComponent)
};
