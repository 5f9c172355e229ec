#pragma once

#include "ui/signin/OAuthBrowserFlow.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Runs the browser sign-in for the sign-in dialog: one flow at a time, with a generation
    number so that nothing of an abandoned attempt reaches the caller. Message thread only.
*/
class SocialSignInCoordinator
{
public:
    using Callbacks = OAuthBrowserFlow::Callbacks;

    SocialSignInCoordinator() = default;
    ~SocialSignInCoordinator();

    /** Starts a browser sign-in; the anchor is not used on this platform. */
    void signIn (social::Provider provider, juce::Component* anchor, const juce::String& deviceLabel, Callbacks callbacks);
    /** Drops the running attempt without a result. */
    void cancel();

    bool isRunning() const noexcept { return flow.isActive(); }
    OAuthBrowserFlow& getFlow() noexcept { return flow; }

private:
    Callbacks callbacks;
    OAuthBrowserFlow flow;
    int generation = 0;

    JUCE_DECLARE_NON_COPYABLE (SocialSignInCoordinator)
};

/** The name under which this device asks for a sign-in: the application's name, the host
    (in a plug-in) and the computer's name; at most 100 characters. */
juce::String makeDeviceLabel (const juce::String& appName);

/** makeDeviceLabel from its parts, as the running program provides them. */
juce::String makeDeviceLabelFrom (const juce::String& appName, const juce::String& hostDescription, const juce::String& computerName);
