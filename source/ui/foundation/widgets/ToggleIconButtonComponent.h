#pragma once

#include "ui/foundation/widgets/LoopingProgress.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The small round (or rounded-square) icon toggle: an SVG icon over one of seven drawn
    backgrounds. A click flips the toggle state; the standard and glossy modes can run a
    looping expanding disc while off. Paints itself from the colour table and rebuilds its icon
    on a theme change. Message thread only.
*/
class ToggleIconButtonComponent : public juce::Button,
                                  public Theme::ThemeRefreshable,
                                  public juce::Timer
{
public:
    enum IconMode
    {
        standard = 0, // dark disc, accent fill when on or hovered, gradient ring
        glossy = 1, // dark sphere, accent fill when on, dimmed icon when off
        roundedSquare = 2, // glass rounded square, no on-state difference
        outline = 3, // thin translucent ring
        filled = 4, // always under the accent gradient; white thick ring when on
        plain = 5, // dark disc with the off ring
        bare = 6 // the icon alone; a faint plate while hovered or pressed
    };

    /** Named "PowerToggle", with the power icon. */
    ToggleIconButtonComponent();
    ~ToggleIconButtonComponent() override;

    /** Rebuilds the icon only when the text differs from the stored one. */
    void setIconSvg (const juce::String& svgText);
    /** Builds the icon from the stored SVG in the icon colour; an empty SVG keeps the icon. */
    void rebuildIconDrawable();
    const juce::String& getIconSvg() const noexcept { return iconSvg; }
    bool hasIcon() const noexcept { return icon != nullptr; }

    /** Any value outside 0..6 draws as the standard mode. */
    void setIconMode (int mode);
    int getIconMode() const noexcept { return iconMode; }

    /** Inset of the icon from every edge. */
    void setIconPadding (float padding);
    float getIconPadding() const noexcept { return iconPadding; }

    /** Starts or stops the expanding disc (a 16 ms timer); nothing when unchanged. */
    void setAnimating (bool shouldAnimate);
    bool isAnimating() const noexcept { return animating; }
    float getAnimationProgress() const noexcept { return disc.getProgress(); }
    int getPauseTicks() const noexcept { return disc.getPauseTicks(); }

    void refreshTheme() override;
    /** One animation tick; the timer calls it every 16 ms while animating. */
    void timerCallback() override;

    static constexpr int discPauseTicks = 30;
    static constexpr float discStep = 0.0167f;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void drawIcon (juce::Graphics&, juce::Colour colour) const;
    void drawExpandingDisc (juce::Graphics&) const;

    int iconMode = standard;
    std::unique_ptr<juce::Drawable> icon;
    juce::String iconSvg;
    float iconPadding = 5.0f;
    bool animating = false;
    LoopingProgress disc { discStep, discPauseTicks };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleIconButtonComponent)
};
