#pragma once

#include "ui/foundation/widgets/MarqueeText.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A one-line name for table cells: still when it fits, otherwise a marquee that scrolls left
    at 30 px per second with a pause before every pass. Clicks go through to the row
    underneath. The timer runs only while the text is too wide and the label is showing.
    Message thread only.
*/
class ScrollingNameLabel : public juce::Component,
                           public Theme::ThemeRefreshable,
                           public Theme::TextColourRemappable,
                           public juce::SettableTooltipClient,
                           public juce::Timer,
                           private juce::Value::Listener
{
public:
    ScrollingNameLabel();
    ~ScrollingNameLabel() override;

    /** Reuses the cell's component when it is a ScrollingNameLabel, else deletes it and makes a
        new one; then sets 10 px insets, the justification, the font, the colour callback and
        the text. The caller (the table) owns the result. */
    static ScrollingNameLabel* getOrCreateForCell (juce::Component* existing, const juce::String& text, const juce::Font& font,
        std::function<juce::Colour()> textColourProvider, int justification);

    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }
    void setFont (const juce::Font& font);
    const juce::Font& getFont() const noexcept { return font; }
    /** Applies to still text only: scrolling text is always drawn from the left. */
    void setJustification (int justificationFlags);
    int getJustification() const noexcept { return justification; }
    void setTextInsets (int left, int right);

    /** A fixed colour; any colour callback is dropped. */
    void setTextColour (juce::Colour colour);
    /** Asked for the colour now and at every theme refresh. */
    void setTextColourProvider (std::function<juce::Colour()> provider);
    juce::Colour getTextColour() const noexcept { return textColour; }

    /** Shows the value's text (through the formatter when given) from now on. */
    void bindToValue (const juce::Value& source, std::function<juce::String (const juce::String&)> formatter = {});

    /** (leftInset, 0, width - both insets, height). */
    juce::Rectangle<int> getTextArea() const noexcept;
    const MarqueeText& getMarquee() const noexcept { return marquee; }

    /** One marquee step; the timer calls it every 33 ms while the text scrolls and shows. */
    void timerCallback() override;

    void refreshTheme() override;
    std::optional<juce::Colour> getRemappableTextColour() const override;
    void setRemappedTextColour (juce::Colour colour) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void valueChanged (juce::Value&) override;
    void measureText();
    void updateScrolling();

    juce::String text;
    juce::Font font { 14.0f };
    int justification = juce::Justification::centredLeft;
    int leftInset = 0, rightInset = 0;
    juce::Colour textColour;
    std::function<juce::Colour()> textColourProvider;
    MarqueeText marquee;
    juce::Value value;
    std::function<juce::String (const juce::String&)> valueFormatter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollingNameLabel)
};
