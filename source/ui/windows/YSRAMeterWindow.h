#pragma once

#include "ui/theme/ColourSlot.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace YSRAWindowing
{
/** The colour-table entry of the detached windows' background. */
const Theme::ColourSlot& windowBackgroundSlot();

/** Runs refreshTheme on the component when it is themed, repaints it, then does the same for
    each child in child order. Null does nothing. Message thread. */
void refreshComponentTreeTheme (juce::Component* component);

/** The base of every detached graph window: a resizable desktop window with the system's title
    bar, all three title-bar buttons, a corner resizer and a background colour that it re-reads
    (and with it refreshes the whole content tree) on every theme change.

    Subclasses build their content in their own constructor with createContent, prepareContent
    and applyWindowSize, in that order. Message thread only. */
class YSRAMeterWindow : public juce::DocumentWindow,
                        public Theme::ThemeRefreshable,
                        public juce::ChangeListener
{
public:
    YSRAMeterWindow (const juce::String& title, int width, int height);
    ~YSRAMeterWindow() override;

    void refreshTheme() override;
    /** Only the theme manager's broadcasts count. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The window's layout, then the content over the whole window. */
    void resized() override;
    /** Hides the window; every graph window replaces this. */
    void closeButtonPressed() override;

protected:
    virtual void createContent() = 0;
    virtual void prepareContent() = 0;
    virtual void applyWindowSize() = 0;
    /** The colour the window resolves for its background (its own, or its parents'). */
    virtual juce::Colour getWindowBackgroundColour();
    /** One feed tick; windows with a live feed override it. */
    virtual void drainFeed() {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YSRAMeterWindow)
};
} // namespace YSRAWindowing
