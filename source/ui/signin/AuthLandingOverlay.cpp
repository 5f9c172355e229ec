#include "ui/signin/AuthLandingOverlay.h"

AuthLandingOverlay::AuthLandingOverlay (juce::AudioProcessorValueTreeState& p, bool startVisible)
    : parameters (p)
{
    setName ("AuthLandingOverlay");
    setInterceptsMouseClicks (false, false);
    setVisible (startVisible);
    session.loadTokenData();
}

AuthLandingOverlay::~AuthLandingOverlay() = default;

void AuthLandingOverlay::setStage (int newStage)
{
    stage = newStage;
}

bool AuthLandingOverlay::signOutAndResetTokenFile()
{
    return session.signOutAndResetTokenFile();
}

void AuthLandingOverlay::validateTokenAsync (std::function<void (LoginUtilities::TokenCheck)> callback)
{
    session.validateToken (std::move (callback));
}
