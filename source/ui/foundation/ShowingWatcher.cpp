/*
 * Reports a component's showing state to one callback when it flips, and on each peer change as
 * well.
 */
#include "ui/foundation/ShowingWatcher.h"

ShowingWatcher::ShowingWatcher (juce::Component& c, std::function<void (bool)> onShowingChanged)
    : juce::ComponentMovementWatcher (&c)
    , component (c)
    , onChange (std::move (onShowingChanged))
    , wasShowing (c.isShowing())
{
}

ShowingWatcher::~ShowingWatcher() = default;

void ShowingWatcher::check (bool always)
{
    const bool showing = component.isShowing();
    if (showing == wasShowing && ! always)
        return;

    // Stored before the callback runs, so a check made from inside it compares with the new state.
    wasShowing = showing;
    if (onChange)
        onChange (showing);
}
