#pragma once

#include "ui/foundation/widgets/LoopingProgress.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The pill-shaped text button of the editor: dark fill, gradient border, bold centred text and
    an optional SVG icon. A click flips its toggle state, shown by an accent fill (in the tab
    style also by an underline). It can run a looping loading sweep.

    Paints itself from the colour table at every paint and rebuilds its icon on a theme change.
    Message thread only.
*/
class HorizontalButton : public juce::Button,
                         public Theme::ThemeRefreshable,
                         public juce::Timer
{
public:
    /** The name is also the first text (on and off). */
    explicit HorizontalButton (const juce::String& name);
    ~HorizontalButton() override;

    /** Stores both texts and shows the one of the current toggle state. */
    void setToggleTexts (const juce::String& offText, const juce::String& onText);
    /** Shows the on or off text as the toggle state says. */
    void refreshText();
    /** Sets the toggle state (the notification goes to click and state listeners alike), then
        the text, and repaints. */
    void setSelected (bool shouldBeOn, juce::NotificationType notification = juce::dontSendNotification);

    void setFontHeight (float newHeight);
    float getFontHeight() const noexcept { return fontHeight; }
    /** The smallest size a caption shrinks to before it is cut with "…". */
    static constexpr float captionFloorHeight = 9.0f;
    /** The size the caption is drawn at: the set height, or smaller down to the floor where
        the caption would not fit the button's width. */
    float getShownFontHeight() const;

    /** Empty text removes the icon; text that does not parse leaves the button without one. */
    void setIconSvg (const juce::String& svgText);
    bool hasIcon() const noexcept { return icon != nullptr; }
    /** From now on the text is drawn right of the icon, the two centred as one group; without
        it a button with an icon shows the icon alone. */
    void showTextBesideIcon();
    bool isTextBesideIcon() const noexcept { return textBesideIcon; }

    /** Tab style: a body 6 px shorter with an accent underline while on. */
    void setUnderlineStyle();
    /** The fill stays dark; the text is accent when off and white when on. */
    void setFlatStyle();
    /** No accent fill when on: the text turns accent instead. */
    void setToggleHighlightAsText();

    /** The text in the accent colour instead of the text colour (a close button). */
    void setAccentTextColour();
    bool isAccentTextColour() const noexcept { return accentTextColour; }

    bool isUnderlineStyle() const noexcept { return underlineStyle; }
    bool isFlatStyle() const noexcept { return flatStyle; }
    bool isToggleHighlightAsText() const noexcept { return toggleHighlightAsText; }

    /** Starts or stops the loading sweep (a 16 ms timer); nothing when unchanged. */
    void setAnimating (bool shouldAnimate);
    bool isAnimating() const noexcept { return animating; }
    /** The same sweep, asking the user to look at the button (a pill with news). */
    void setAttentionPulse (bool shouldPulse) { setAnimating (shouldPulse); }
    bool isAttentionPulsing() const noexcept { return animating; }
    float getAnimationProgress() const noexcept { return sweep.getProgress(); }
    int getPauseTicks() const noexcept { return sweep.getPauseTicks(); }

    void refreshTheme() override;
    /** One animation tick; the timer calls it every 16 ms while animating. */
    void timerCallback() override;

    /** Ticks of rest between two sweeps and the growth per tick. */
    static constexpr int sweepPauseTicks = 120;
    static constexpr float sweepStep = 0.02f;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void rebuildIcon();
    void drawBody (juce::Graphics&, juce::Rectangle<float> b, bool highlighted, bool down);

    bool underlineStyle = false;
    juce::String onText, offText;
    float fontHeight = 14.0f;
    bool toggleHighlightAsText = false;
    bool flatStyle = false;
    bool accentTextColour = false;
    bool textBesideIcon = false;
    std::unique_ptr<juce::Drawable> icon;
    juce::String iconSvg;
    bool animating = false;
    LoopingProgress sweep { sweepStep, sweepPauseTicks };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalButton)
};
