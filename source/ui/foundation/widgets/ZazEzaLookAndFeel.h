#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's look for the framework widgets below a panel: sliders, toggle buttons, tick
    boxes, scroll bars, combo boxes, popup menus and tooltips.

    A panel holds one as a member and installs it on itself, so that its children find it. The
    drawing reads the theme at every paint; the colour ids are copies, set at construction and
    again by applyThemeColours (owners call it from their refreshTheme, and a theme change
    message also triggers it). Message thread only.
*/
class ZazEzaLookAndFeel : public juce::LookAndFeel_V4,
                          private juce::ChangeListener
{
public:
    ZazEzaLookAndFeel();
    ~ZazEzaLookAndFeel() override;

    /** Copies the current theme colours into the colour ids of popups, combo boxes, scroll bars
        and tooltips. */
    void applyThemeColours();

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    /** Always the 18 px plain font, whatever the button height. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
        float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
        float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** LinearHorizontal, LinearBar and the two- and three-value horizontal styles. */
    static bool isHorizontalStyle (juce::Slider::SliderStyle style) noexcept;

    /** True when an ancestor's name holds "Control" but not "Pass": such panels get thicker
        tracks and larger thumbs. */
    static bool isEmphasised (const juce::Slider& slider);

    /** The font of the meters' readout numbers: 18 px plain unless an owner changes it. */
    juce::Font getReadoutFont() const { return readoutFont; }
    void setReadoutFont (const juce::Font& font) { readoutFont = font; }

    /** The longest scroll-bar thumb drawn; a longer one means the content nearly fits. */
    static constexpr int maxVisibleThumb = 150;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Font textButtonFont { 18.0f };
    juce::Font readoutFont { 18.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZazEzaLookAndFeel)
};
