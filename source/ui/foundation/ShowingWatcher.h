#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells its owner each time a component starts or stops showing: also when an ancestor is shown
    or hidden, the window is minimised or restored, or the component moves to another parent.
    (A component itself hears only of its own visibility and of its parent chain changing.)
    For polls that must run exactly while something is on screen. Message thread. */
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& componentToWatch, std::function<void (bool showing)> onShowingChanged);
    ~ShowingWatcher() override;

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { check (true); }
    void componentVisibilityChanged() override { check(); }
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    // A window taken off the desktop tells nobody, so a new peer always reports.
    void check (bool always = false);

    juce::Component& component;
    std::function<void (bool)> onChange;
    bool wasShowing;

    JUCE_DECLARE_NON_COPYABLE (ShowingWatcher)
};
