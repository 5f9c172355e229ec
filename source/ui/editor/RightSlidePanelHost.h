#pragma once

#include "ui/foundation/widgets/FrostedGlassCard.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeRefreshable.h"

#include <functional>
#include <memory>

/** A right-hand drawer: a rounded card on a frosted backdrop of what lies behind it, owning one
    content panel, that slides in from its parent's right edge below the top bar.

    The backdrop is captured when a slide begins, on every animation step, after a resize while
    fully shown and on a theme change; painting only draws it. show and hide may be called
    from any thread (they post themselves, dropped when the host has gone); everything else
    belongs to the message thread.
*/
class RightSlidePanelHost : public RoundedPanelBase,
                            public Theme::ThemeRefreshable,
                            public juce::Timer
{
public:
    RightSlidePanelHost();
    ~RightSlidePanelHost() override;

    /** Run when a slide-in completes and when a slide-out completes (the host has a parent). */
    std::function<void()> onFullyShown, onFullyHidden;

    /** px between the parent's top and the drawer. */
    int topInset = 40;
    /** The drawer's width in px (narrower when the parent is). */
    int panelWidth = 420;

    /** The animation's clock in ms; the system's unless a test drives the steps itself. */
    std::function<juce::int64()> clock = []
    { return juce::Time::currentTimeMillis(); };

    /** Takes the panel (the previous one is deleted) and lets it fill the host. */
    void setContent (std::unique_ptr<juce::Component> newContent);
    juce::Component* getContent() const noexcept { return content.get(); }

    /** Slides in from where the drawer is; nothing when it is fully in. */
    void show();
    /** Slides out from where the drawer is; nothing when it is closed and fully out. */
    void hide();

    /** Open or opening. */
    bool isOpen() const noexcept { return open; }
    bool isOpening() const noexcept { return opening; }
    /** 0 hidden, 1 fully in. */
    float getProgress() const noexcept { return progress; }

    /** Places the drawer in its parent for the current progress. */
    void updateBoundsInParent();
    /** Snapshots an area of the parent (in its coordinates) as the backdrop. */
    void captureBackdrop (juce::Rectangle<int> areaInParent);

    const FrostedGlassCard& getGlassCard() const noexcept { return glassCard; }

    /** The drawer's bounds in a parent of this size at a progress. */
    juce::Rectangle<int> boundsFor (int parentWidth, int parentHeight, float atProgress) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void timerCallback() override;

    static constexpr int slideMs = 300;
    static constexpr int stepMs = 8;

private:
    void startAnimation (bool opening);
    template <typename Call>
    bool postedToMessageThread (Call&& call);

    FrostedGlassCard glassCard;
    std::unique_ptr<juce::Component> content;
    bool open = false;
    bool opening = false;
    float progress = 0.0f;
    float startProgress = 0.0f;
    juce::int64 animationStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightSlidePanelHost)
};
