/*
 * Drives one sign-in attempt as a timer-paced loop. start() asks the dispatcher for a device code,
 * handleDeviceCode() stores the session, sets the deadline and starts the timer, and
 * timerCallback() sends polls whose answers handlePoll() turns into more waiting, a slower pace or
 * an end. Dispatcher answers are posted to the message thread and checked against aliveToken,
 * generation and active before they change anything. Success, failure and expiry all leave through
 * complete(), which clears the state before it reports; cancel() clears the same state without
 * reporting.
 */
#include "ui/signin/OAuthBrowserFlow.h"

#include "account/AccountClock.h"
#include "account/AccountRequestFraming.h"
#include "account/AccountServiceSettings.h"
#include "account/SharedDispatchers.h"
#include "platform/ExternalLauncher.h"

#include <cmath>
#include <limits>

namespace
{
const juce::String couldNotStart ("Could not start browser sign-in.");
const juce::String timedOut ("Browser sign-in timed out.");

/** Milliseconds, clamped to what a timer takes. */
int toTimerMs (double ms)
{
    // Converting a NaN, an infinity or an out-of-range double to int is undefined, so non-finite
    // values become 0 and large ones stop at the int maximum.
    return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), std::isfinite (ms) ? ms : 0.0);
}

/** The poll period, but never a tick later than just after the deadline: however long a wait
    the service asks for, the attempt still ends when its code expires. */
int tickPeriod (int pollIntervalMs, juce::int64 deadlineMs)
{
    // The extra second puts the tick past the deadline, because timerCallback() expires only when
    // the deadline is strictly earlier than now. With a 5000 ms interval and 2000 ms left, the
    // period is 3000 ms.
    const auto untilDeadline = juce::jmax ((juce::int64) 0, deadlineMs - accountNowMs()) + 1000;
    return (int) juce::jmax ((juce::int64) 1, juce::jmin ((juce::int64) pollIntervalMs, untilDeadline));
}

juce::String hostOf (const juce::String& address)
{
    auto authority = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    authority = authority.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    // Text before an '@' is user info and could look like the host, so such an address yields no
    // host and the caller refuses it.
    if (authority.containsChar ('@'))
        return {};
    // An IPv6 literal contains colons itself, so it is cut after the bracket: [::1]:8080 gives
    // [::1], where the cut below would leave only "[".
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false).toLowerCase();
    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}
} // namespace

bool OAuthBrowserFlow::isPermittedApprovalPage (const juce::String& address)
{
    for (auto c : address)
        if (c <= ' ' || c == 0x7f || juce::String ("\"'`$\\<>|{}^").containsChar (c))
            return false;

    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    if (scheme != "https" && scheme != "http")
        return false;
    if (! isPermittedAccountAddress (address))
        return false;

    const auto host = hostOf (address);
    // Both hosts are lower-cased and stripped of their port. The empty check keeps two addresses
    // without a readable host from counting as equal.
    return host.isNotEmpty() && host == hostOf (getAccountServiceSettings().baseAddress);
}

OAuthBrowserFlow::OAuthBrowserFlow() = default;

OAuthBrowserFlow::~OAuthBrowserFlow()
{
    cancel();
    // Pending answers hold a raw this; once the token is gone their alive check fails and they
    // return before reading a member.
    aliveToken.reset();
}

void OAuthBrowserFlow::resetSession()
{
    session = {};
}

void OAuthBrowserFlow::start (social::Provider newProvider, const juce::String& deviceLabel, Callbacks newCallbacks,
    Presentation presentation)
{
    cancel();
    ++generation;
    active = true;
    provider = newProvider;
    showCodeOnly = presentation == Presentation::QrCode;
    callbacks = std::move (newCallbacks);

    // Whoever scans a QR code may approve with either provider, so the hint is open; provider then
    // serves only as the fallback in handlePoll().
    const auto hint = showCodeOnly ? juce::String ("any") : juce::String (provider == social::Provider::Apple ? "apple" : "google");
    const std::weak_ptr<int> alive = aliveToken;
    const auto g = generation;
    SharedDispatchers::instance().getAuthDispatcher()->startDeviceCode (hint, clientTypeName(), deviceLabel,
        [this, alive, g] (bool ok, AuthTaskDispatcher::DeviceCodeSession received, juce::String error)
        { juce::MessageManager::callAsync ([this, alive, g, ok, received, error]
              {
                  // The token must be tested first, since generation and active are members of an
                  // object that may no longer exist.
                  if (alive.expired() || g != generation || ! active)
                      return;
                  handleDeviceCode (ok, received, error); }); });
}

void OAuthBrowserFlow::handleDeviceCode (bool ok, const AuthTaskDispatcher::DeviceCodeSession& received, const juce::String& error)
{
    if (! ok)
    {
        fail (social::SignInResult::Failed, "device_code_failed", error.isEmpty() ? couldNotStart : error);
        return;
    }

    session = received;
    // The interval arrives in seconds and is held to at least one second: 0 gives 1000 ms, 5 gives
    // 5000 ms.
    pollIntervalMs = juce::jmax (1000, toTimerMs ((double) session.interval * 1000.0));
    deadlineMs = accountNowMs() + (juce::int64) session.expiresIn * 1000;

    if (! showCodeOnly)
    {
        const auto page = session.verificationUriComplete.isNotEmpty() ? session.verificationUriComplete : session.verificationUri;
        // An address the service should never send, or no browser: the user learns at once
        // instead of waiting for the code to expire.
        if (! isPermittedApprovalPage (page) || ! ExternalLauncher::openAddress (page))
        {
            fail (social::SignInResult::Failed, "browser_launch_failed", couldNotStart);
            return;
        }
    }

    if (callbacks.onSession)
        callbacks.onSession (session);

    // onSession may have called cancel(), in which case the timer must stay stopped.
    if (active)
        startTimer (tickPeriod (pollIntervalMs, deadlineMs));
}

void OAuthBrowserFlow::timerCallback()
{
    if (! active || session.deviceCode.isEmpty())
        return;

    // Tested before pollInFlight, so a poll that gets no answer cannot keep the attempt alive past
    // its deadline.
    if (deadlineMs < accountNowMs())
    {
        fail (social::SignInResult::TimedOut, "expired_token", timedOut);
        return;
    }

    if (pollInFlight)
        return;

    pollInFlight = true;
    const std::weak_ptr<int> alive = aliveToken;
    const auto g = generation;
    SharedDispatchers::instance().getAuthDispatcher()->pollDeviceToken (session.deviceCode,
        [this, alive, g] (AuthTaskDispatcher::SocialAuthResult result)
        { juce::MessageManager::callAsync ([this, alive, g, result]
              {
                  // A stale answer leaves here without clearing pollInFlight, which may by now
                  // belong to a newer attempt's poll.
                  if (alive.expired() || g != generation || ! active)
                      return;
                  pollInFlight = false;
                  handlePoll (result); }); });
}

void OAuthBrowserFlow::handlePoll (const AuthTaskDispatcher::SocialAuthResult& r)
{
    if (r.success)
    {
        social::SignInResult result;
        result.kind = social::SignInResult::Success;
        // An approvedVia other than these two names falls back to the provider given to start().
        result.provider = r.approvedVia == "apple" ? social::Provider::Apple : (r.approvedVia == "google" ? social::Provider::Google : provider);
        result.token = r.accessToken;
        result.refreshToken = r.refreshToken;
        result.email = r.email;
        result.approvedVia = r.approvedVia;
        complete (result);
        return;
    }

    const auto& code = r.errorCode;
    // The timer keeps running, so the next tick polls again; a network error is thus retried until
    // the deadline.
    if (code == "authorization_pending" || code == "network_error")
        return;

    if (code == "slow_down")
    {
        // The wait grows by at least 5 s, or to what the service asks if that is longer: from 5000
        // ms, a request for 12 s gives 12000 ms and a missing interval gives 10000 ms. Doubles
        // keep the sum from overflowing an int.
        const auto asked = r.response.getDynamicObject() != nullptr ? (double) r.response.getProperty ("interval", 0) : 0.0;
        pollIntervalMs = toTimerMs (juce::jmax ((double) pollIntervalMs + 5000.0, asked * 1000.0));
        startTimer (tickPeriod (pollIntervalMs, deadlineMs));
        return;
    }

    if (code == "expired_token")
        fail (social::SignInResult::TimedOut, "expired_token", timedOut);
    else if (code == "access_denied")
        fail (social::SignInResult::Cancelled, "access_denied", {});
    else
        fail (social::SignInResult::Failed, code.isEmpty() ? juce::String ("device_poll_failed") : code,
            r.errorMessage.isEmpty() ? juce::String ("Browser sign-in failed.") : r.errorMessage);
}

void OAuthBrowserFlow::fail (int kind, const juce::String& code, const juce::String& message)
{
    social::SignInResult result;
    result.kind = kind;
    result.provider = provider;
    result.errorCode = code;
    result.errorMessage = message;
    complete (result);
}

void OAuthBrowserFlow::complete (const social::SignInResult& result)
{
    stopTimer();
    active = false;
    pollInFlight = false;
    resetSession();
    // The callbacks are moved to a local and the members cleared first, so onResult can call
    // start() at once without its new callbacks being wiped; no member is touched after the call.
    auto taken = std::move (callbacks);
    callbacks = {};
    if (taken.onResult)
        taken.onResult (result);
}

void OAuthBrowserFlow::cancel()
{
    stopTimer();
    // Answers still under way carry the old number and are dropped on arrival.
    ++generation;
    active = false;
    pollInFlight = false;
    resetSession();
    callbacks = {};
}
