/*
 * Builds the manual's desktop window around a single English-language dialog that the window owns,
 * and leaves the meaning of a close press to the callback when one is set.
 */
#include "ui/settings/UserManualWindow.h"

#include "ui/theme/ThemeColours.h"

UserManualWindow::UserManualWindow()
    : juce::DocumentWindow ("Korvane Limiter - User Manual",
        Theme::Colours::background, juce::DocumentWindow::allButtons, true)
{
    auto dialog = std::make_unique<UserManualDialog> ("en");
    setContentOwned (dialog.release(), true);
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    centreWithSize (1000, 700);
    // 1000 × 700 lies inside these limits, so setting them last leaves the size alone.
    setResizeLimits (800, 600, 1400, 1000);
}

UserManualWindow::~UserManualWindow() = default;

UserManualDialog* UserManualWindow::getDialog() const
{
    return dynamic_cast<UserManualDialog*> (getContentComponent());
}

void UserManualWindow::closeButtonPressed()
{
    if (onCloseRequested)
        onCloseRequested();
    else
        setVisible (false);
}
