#pragma once

#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

/** The labelled rotary knob: a rotary slider drawn by the knob's own look, a bold numeric
    read-out on the knob's centre that can be typed into, and a caption below that shrinks, or
    breaks into two lines, to fit its width. The read-out's box widens to its text (up to the
    knob's width, past which the text steps down in size). The knob knows no parameter: the
    owner binds getSlider() with makeSliderAttachment, which supplies range, value and the
    double-click default. Its first value is set without notification. Message thread, or a
    thread holding the message-manager lock.
*/
class RotaryKnobContainer : public juce::Component,
                            public juce::SettableTooltipClient,
                            public Theme::ThemeRefreshable,
                            private juce::Slider::Listener
{
public:
    /** Draws the track, the value arc and the pointer dot at the owner's scale. */
    class RotaryKnobLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit RotaryKnobLookAndFeel (const RotaryKnobContainer& owner);

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
            float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    private:
        const RotaryKnobContainer& owner;
        juce::Path trackOutline;
        std::array<float, 7> trackKey {};
    };

    /** How a caption fits its label. */
    struct TextFit
    {
        float fontSize = 0.0f;
        bool twoLines = false;
        juce::String firstLine, secondLine;
    };

    /** A knob of the standard size (100 px). */
    explicit RotaryKnobContainer (const juce::String& caption);
    /** A knob of that size in pixels; fonts and strokes scale with it. */
    RotaryKnobContainer (const juce::String& caption, int size);
    ~RotaryKnobContainer() override;

    juce::Slider& getSlider() noexcept { return rotarySlider; }
    juce::Label& getCaptionLabel() noexcept { return knobLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    /** The caption is shown in upper case. */
    void setLabelText (const juce::String& text);
    const juce::String& getLabelText() const noexcept { return caption; }

    /** The slider's own text and accessible value get the suffix; the read-out stays bare. */
    void setValueSuffix (const juce::String& suffix);
    void setDecimalPlaces (int places);
    int getDecimalPlaces() const noexcept { return decimalPlaces; }

    /** Value range and step of the slider (its angles stay). */
    void setRotaryRange (double minimum, double maximum, double interval);
    /** Sets the slider synchronously when the value differs. */
    void setValue (double value);
    double getValue() const { return rotarySlider.getValue(); }

    /** Knob size in pixels: scale = size / 100, caption height 20 x scale. */
    void setKnobSize (int size);
    /** As a column places a knob row: height at least 100, width and knob size height - 30,
        caption height 25; the given width is ignored. */
    void setKnobBounds (int x, int y, int width, int height);
    void setKnobBounds (juce::Rectangle<int> bounds);
    int getKnobSize() const noexcept { return knobSize; }
    int getCaptionHeight() const noexcept { return captionHeight; }
    float getScale() const noexcept { return scale; }

    /** Display switches: a centre-based arc and signed read-out, a "+" on positive values, and
        values that wrap around a range (angles). No panel turns them on by default. */
    void setBipolarDisplay (bool shouldBeBipolar);
    void setShowPlusSign (bool shouldShowPlusSign);
    void setWrapEnabled (bool shouldWrap);
    bool isBipolarDisplay() const noexcept { return bipolarDisplay; }

    /** A value folded into [wrapStart, wrapEnd]; the fallback for non-finite values. */
    double wrapValue (double value) const;

    /** The read-out text for a value (no suffix). */
    juce::String getValueText (double value) const;

    /** A typed entry as a number, optionally followed by a unit of letters or "%": any other
        text (a comma, a second number, no number at all) gives nothing. */
    static std::optional<double> parseEntry (const juce::String& text);

    /** The caption at the largest size from 14 down that fits one line, else on two lines of
        at most nine characters at the largest size from 11 down that fits (never below 8). */
    static TextFit fitLabelText (const juce::String& text, int maxWidth, int maxHeight, float scale);

    /** The tooltip of the knob, the read-out and the caption alike. */
    void setTooltip (const juce::String& tooltip) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

private:
    void sliderValueChanged (juce::Slider*) override;

    void initialise();
    void setupSlider();
    void setupKnobLabel();
    void setupValueLabel();
    void applyColours();
    void refreshCaptionColour();
    void refreshValueColour();
    void updateValueLabel();
    void applyTypedValue();
    void layoutKnobLabel();
    void layoutValueLabel();

    std::unique_ptr<RotaryKnobLookAndFeel> knobLookAndFeel;
    juce::Label knobLabel { "KnobLabel" };
    juce::Slider rotarySlider { "RotarySlider" };
    juce::Label valueLabel { "ValueLabel" };
    juce::String valueSuffix;
    int decimalPlaces = 1;
    bool bipolarDisplay = false, showPlusSign = false, wrapEnabled = false;
    double wrapStart = 0.0, wrapEnd = 360.0, wrapFallback = 0.0;
    int knobSize = 100;
    int captionHeight = 20;
    float scale = 1.0f;
    float readoutFontSize = 18.0f;

    // Each layout fits this, never the two-line text an earlier layout displayed.
    juce::String caption;
    // The last caption fit: (caption, label width, label height, scale) -> (fit, shown size).
    std::optional<std::pair<std::tuple<juce::String, int, int, float>, std::pair<TextFit, float>>> captionFit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnobContainer)
};
