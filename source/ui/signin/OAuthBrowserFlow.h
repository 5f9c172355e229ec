#pragma once

#include "account/AuthTaskDispatcher.h"
#include "ui/signin/SocialSignIn.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** One device-code sign-in: asks the account service for a code, opens its approval page in
    the browser (or only hands the code over for a QR code), and polls for the tokens on a timer
    until the service grants, refuses or the code expires. A late answer of an attempt that was
    cancelled, restarted or whose flow has gone is dropped. Message thread only.
*/
class OAuthBrowserFlow : public juce::Timer
{
public:
    struct Callbacks
    {
        std::function<void (const AuthTaskDispatcher::DeviceCodeSession&)> onSession;
        std::function<void (const social::SignInResult&)> onResult;
    };

    enum class Presentation
    {
        Browser = 0,
        QrCode = 1
    };

    OAuthBrowserFlow();
    ~OAuthBrowserFlow() override;

    /** Cancels a running attempt and starts a new one. */
    void start (social::Provider provider, const juce::String& deviceLabel, Callbacks callbacks, Presentation presentation);
    /** Stops the attempt; no callback is called. */
    void cancel();
    /** One tick of the poll loop. */
    void timerCallback() override;

    bool isActive() const noexcept { return active; }
    bool isPollInFlight() const noexcept { return pollInFlight; }
    int getPollIntervalMs() const noexcept { return pollIntervalMs; }
    const AuthTaskDispatcher::DeviceCodeSession& getSession() const noexcept { return session; }

    /** Whether the approval page may be opened: https on the account service's own host (plain
        http only to a loopback service), nothing a shell or the opener could read otherwise. */
    static bool isPermittedApprovalPage (const juce::String& address);

private:
    void handleDeviceCode (bool ok, const AuthTaskDispatcher::DeviceCodeSession& newSession, const juce::String& error);
    void handlePoll (const AuthTaskDispatcher::SocialAuthResult& result);
    void fail (int kind, const juce::String& code, const juce::String& message);
    void complete (const social::SignInResult& result);
    void resetSession();

    std::shared_ptr<int> aliveToken = std::make_shared<int> (0);
    Callbacks callbacks;
    AuthTaskDispatcher::DeviceCodeSession session;
    social::Provider provider = social::Provider::Google;
    juce::int64 deadlineMs = 0;
    int pollIntervalMs = 5000;
    int generation = 0;
    bool active = false;
    bool pollInFlight = false;
    bool showCodeOnly = false;

    JUCE_DECLARE_NON_COPYABLE (OAuthBrowserFlow)
};
