/*
 * Passes auth events from any thread to the listeners on the message thread and keeps the state of
 * a two-factor sign-in. The challenge, contact type and code-sent flag share one lock, so worker
 * tasks see them change together.
 */
#include "account/AuthTaskDispatcher.h"

AuthTaskDispatcher::AuthTaskDispatcher()
    : TaskDispatcher ("AuthTaskDispatcher", numThreads)
{
}

AuthTaskDispatcher::~AuthTaskDispatcher()
{
    // Running tasks use the listener registry and the two-factor state until they return.
    shutdownAndWaitForRunningTasks();
}

void AuthTaskDispatcher::postAuthEvent (int kind, const juce::var& payload)
{
    // A weak pointer keeps a queued event from prolonging the dispatcher's life.
    std::weak_ptr<AuthTaskDispatcher> weakSelf = weak_from_this();
    juce::MessageManager::callAsync ([weakSelf, kind, payload]
        {
            if (auto self = weakSelf.lock())
                self->notifyListeners (kind, payload); });
}

void AuthTaskDispatcher::setTwoFactorChallenge (const juce::String& challenge, const juce::String& contactType)
{
    const juce::ScopedLock sl (twoFactorLock);
    twoFactorChallenge = challenge;
    // A new challenge starts with no code requested, whatever the previous one had reached.
    twoFactorCodeSent = false;
    if (challenge.isNotEmpty() || contactType.isNotEmpty())
        twoFactorContactType = contactType;
}

bool AuthTaskDispatcher::hasTwoFactorChallenge() const
{
    const juce::ScopedLock sl (twoFactorLock);
    return twoFactorChallenge.isNotEmpty();
}

juce::String AuthTaskDispatcher::getTwoFactorContactType() const
{
    const juce::ScopedLock sl (twoFactorLock);
    return twoFactorContactType;
}

void AuthTaskDispatcher::setTwoFactorContactType (const juce::String& contactType)
{
    const juce::ScopedLock sl (twoFactorLock);
    twoFactorContactType = contactType;
}

bool AuthTaskDispatcher::takeChallengeForCodeRequest (juce::String& challenge)
{
    const juce::ScopedLock sl (twoFactorLock);
    challenge = twoFactorChallenge;
    // Reading and setting the flag under one lock means that, of two simultaneous callers, only
    // one can get false. The challenge itself stays stored.
    const auto wasSent = twoFactorCodeSent;
    twoFactorCodeSent = true;
    return wasSent;
}
