#pragma once

#include "account/DispatcherListeners.h"
#include "account/TaskDispatcher.h"

/** The dispatcher of every account operation and of the update check: two "Pool" threads.

    Announces auth events ((kind, payload) pairs) to its listener registry on the message
    thread. Held through a shared pointer by SharedDispatchers, so that a posted event can keep
    it alive while it is delivered.
*/
class AuthTaskDispatcher : public TaskDispatcher,
                           public std::enable_shared_from_this<AuthTaskDispatcher>
{
public:
    /** Kinds of auth event. */
    enum EventKind
    {
        refreshSucceeded = 1, // {"token"}
        refreshFailed = 2,
        tokenRejected = 3,
        signedInStateChanged = 4, // {"isLoggedIn"}
        loginSucceeded = 5, // {"token", "refresh_token", "needs2FA"}
        loginFailed = 6 // {"errorMessage"}
    };

    static constexpr int numThreads = 2;

    AuthTaskDispatcher();
    ~AuthTaskDispatcher() override;

    int addListener (DispatcherListeners::Listener listener) { return listeners.add (std::move (listener)); }
    void removeListener (int listenerId) { listeners.remove (listenerId); }

    /** Tells every listener on the message thread. Any thread. */
    void notifyListeners (int kind, const juce::var& payload) { listeners.notify (kind, payload); }

    /** Posts the event to the message thread and notifies there; dropped when this dispatcher
        has gone by then (or is not owned by a shared pointer). Any thread; returns at once. */
    void postAuthEvent (int kind, const juce::var& payload);

private:
    DispatcherListeners listeners;
};
