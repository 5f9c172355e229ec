#pragma once

#include "account/LoginUtilities.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The sign-in landing overlay laid over the whole editor while a sign-in flow runs.

    Its stages are not built yet: shown, it draws nothing and lets every click through to the
    editor, so it never hides the product. It already holds the signed-in session read from
    the token file, which the account drawer shows, validates and signs out.
    Message thread only.
*/
class AuthLandingOverlay : public juce::Component
{
public:
    AuthLandingOverlay (juce::AudioProcessorValueTreeState& parameters, bool startVisible);
    ~AuthLandingOverlay() override;

    /** Run after the overlay's own language choice set "current_language". */
    std::function<void()> onLanguageChanged;
    /** Run when a sign-in flow has finished. */
    std::function<void()> onFinished;

    /** Moves to a stage of the flow (3: the log-in form). */
    void setStage (int stage);
    int getStage() const noexcept { return stage; }

    /** Signs the session out and leaves only the sync mode in the token file. False when the
        file could not be rewritten (it is then deleted, so no session survives). */
    bool signOutAndResetTokenFile();

    /** Asks the service whether the session's access token is still valid; the answer comes on
        the message thread. */
    void validateTokenAsync (std::function<void (LoginUtilities::TokenCheck)> callback);

    LoginUtilities& getSession() noexcept { return session; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    LoginUtilities session;
    int stage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuthLandingOverlay)
};
