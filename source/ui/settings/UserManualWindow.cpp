#include "ui/settings/UserManualWindow.h"

UserManualWindow::UserManualWindow()
    : juce::DocumentWindow ("Korvane Limiter - User Manual",
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), juce::DocumentWindow::allButtons, true)
{
    auto dialog = std::make_unique<UserManualDialog> ("en");
    dialog->onCloseRequested = [this]
    { closeButtonPressed(); };
    dialog->setSize (1000, 700);
    setContentOwned (dialog.release(), true);
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (800, 600, 1400, 1000);
    centreWithSize (1000, 700);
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
