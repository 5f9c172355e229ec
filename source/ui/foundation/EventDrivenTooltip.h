#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/** A tooltip window driven by mouse events rather than polling.

    Attached to one parent component, it hears the mouse events of all its nested children and
    shows the tooltip text of the hovered component (or its nearest ancestor that has one)
    after showDelayMs, in a small rounded window under the component. Message thread only.
*/
class EventDrivenTooltip : public juce::Component,
                           private juce::Timer
{
public:
    /** The theme colours the tooltip paints with, read at every paint. Message thread. */
    struct Palette
    {
        juce::Colour text, primaryAccent, blackBase;
    };

    static Palette getPalette();

    EventDrivenTooltip();
    ~EventDrivenTooltip() override;

    /** Listens to the mouse events of the component and its children, after detaching from the
        component it listened to before. Null does nothing. */
    void attachTo (juce::Component* component);
    /** Stops listening to the component, forgets it and hides. */
    void detachFrom (juce::Component* component);
    /** Takes the window off the desktop and forgets the pending text and target. */
    void hide();

    bool isShowing() const noexcept { return showing; }
    const juce::String& getTipText() const noexcept { return tipText; }
    juce::Component* getCurrentTarget() const noexcept { return currentTarget.get(); }
    /** The component whose mouse events the tooltip hears, or null. */
    juce::Component* getAttachedComponent() const noexcept { return attachedComponent.get(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The text a component shows: that of the first ancestor-or-self tooltip client whose
        tooltip is not empty. */
    static juce::String findTooltipFor (juce::Component* component);

    /** Width and height of the window for a text (14 px font, wrapped at 376 px, 12 px padding
        on each side, 100 to 400 wide, at least 30 high). */
    static juce::Point<int> measureTooltipSize (const juce::String& text);

    /** Places a window of the given size centred under the target, kept inside the top-level
        area when one with a positive size is given. Screen coordinates. */
    static juce::Rectangle<int> placeTooltip (juce::Point<int> size, juce::Rectangle<int> targetScreenBounds,
        std::optional<juce::Rectangle<int>> topLevelScreenBounds);

    /** The theme text colour, or white / black with its alpha where it would not stand out
        against the fixed background. */
    static juce::Colour textColourFor (juce::Colour themeText);

    /** The fixed background fill. */
    static constexpr juce::uint32 backgroundArgb = 0xD0000000;

    /** Delay from hover to showing; owners set 900. */
    int showDelayMs = 800;

    /** The listener attachTo installs; owners that route mouse events by hand may feed it. */
    juce::MouseListener& getMouseListener() noexcept { return mouseListener; }

private:
    class TooltipMouseListener : public juce::MouseListener
    {
    public:
        explicit TooltipMouseListener (EventDrivenTooltip& t)
            : owner (t) {}

        void mouseMove (const juce::MouseEvent& e) override { owner.handleMove (e.eventComponent); }
        void mouseEnter (const juce::MouseEvent& e) override { owner.handleEnter (e.eventComponent); }
        void mouseExit (const juce::MouseEvent&) override { owner.hide(); }
        void mouseDown (const juce::MouseEvent&) override { owner.hide(); }

    private:
        EventDrivenTooltip& owner;
    };

    void handleMove (juce::Component* component);
    void handleEnter (juce::Component* component);
    void showFor (const juce::String& text, juce::Component* target);
    void timerCallback() override;

    juce::String tipText;
    juce::WeakReference<juce::Component> currentTarget;
    juce::WeakReference<juce::Component> lastHovered;
    bool showing = false;
    TooltipMouseListener mouseListener { *this };
    juce::WeakReference<juce::Component> attachedComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventDrivenTooltip)
};

/** A new tooltip, owned by the caller. */
std::unique_ptr<EventDrivenTooltip> makeEventDrivenTooltip();
