#pragma once

#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** A pill button with a small round switch inside its right end. The pill behaves as a
    toggling button; the switch keeps its own state, icon and callback, and presses on it never
    reach the pill. The switch shows a power symbol (first pair) or a chevron (second pair).
    Message thread only.
*/
class HorizontalButtonWToggle : public juce::Button,
                                public Theme::ThemeRefreshable
{
public:
    /** The name is also the first text (on and off). */
    explicit HorizontalButtonWToggle (const juce::String& name);
    ~HorizontalButtonWToggle() override;

    /** Called with the switch's new state: first pair (power) and second pair (chevron). */
    std::function<void (bool)> onToggleChanged;
    std::function<void (bool)> onSecondaryToggleChanged;

    void setToggleTexts (const juce::String& offText, const juce::String& onText);
    void refreshText();

    /** The button's own icon, left of the text; empty text removes it. */
    void setIconSvg (const juce::String& svgText);
    /** The start height of the fitted bold font. */
    void setFontHeight (float height);
    float getFontHeight() const noexcept { return fontHeight; }

    /** Shows the switch with the first pair (power, onToggleChanged). */
    void setToggleVisible (bool shouldBeVisible);
    /** Shows the switch with the second pair (chevron, onSecondaryToggleChanged). */
    void useSecondaryToggle();
    bool isToggleVisible() const noexcept { return toggleVisible; }
    int getToggleIconPair() const noexcept { return toggleIconPair; }

    /** Sets the switch; calls the first pair's callback unless told not to. Nothing when unchanged. */
    void setToggleOn (bool shouldBeOn, juce::NotificationType notification);
    /** The same, calling the second pair's callback. */
    void setSecondaryToggleOn (bool shouldBeOn, juce::NotificationType notification);
    bool isToggleOn() const noexcept { return toggleOn; }

    /** The switch's square, as laid out by the last paint (empty before). */
    juce::Rectangle<float> getToggleBounds() const noexcept { return toggleBounds; }
    bool isMouseOverToggle() const noexcept { return mouseOverToggle; }

    /** The largest height from the start height down in steps of 0.5 at which the bold text
        fits the width; 9 when none above 9 does. */
    static float fittedFontHeight (const juce::String& text, float availableWidth, float startHeight);

    void refreshTheme() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool isInToggle (juce::Point<float> p) const noexcept;
    void setSwitch (bool shouldBeOn, juce::NotificationType notification, const std::function<void (bool)>& callback);
    void drawSwitch (juce::Graphics&, bool overToggle);

    juce::String onText, offText;
    float fontHeight = 16.0f;
    int toggleIconPair = 0;
    bool toggleVisible = false;
    bool toggleOn = false;
    bool mouseOverToggle = false;
    juce::Rectangle<float> toggleBounds;
    std::array<std::unique_ptr<juce::Drawable>, 2> toggleIcons;
    std::array<juce::String, 2> toggleIconSvgs;
    std::unique_ptr<juce::Drawable> icon;
    juce::String iconSvg;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalButtonWToggle)
};
