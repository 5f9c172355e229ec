/*
 * Creates and tears down the two dispatchers as users come and go. One lock guards both pointers,
 * the count and the shutDown flag, while the slow shutdown runs after it is let go.
 * getAuthDispatcher can bring both dispatchers back without adding a user.
 */
#include "account/SharedDispatchers.h"

SharedDispatchers& SharedDispatchers::instance()
{
    static SharedDispatchers holder;
    return holder;
}

SharedDispatchers::SharedDispatchers()
    : authDispatcher (std::make_shared<AuthTaskDispatcher>())
    , networkDispatcher (std::make_shared<NetworkTaskDispatcher>())
{
}

SharedDispatchers::~SharedDispatchers()
{
    networkDispatcher.reset();
    authDispatcher.reset();
}

void SharedDispatchers::acquire()
{
    const juce::ScopedLock sl (lock);
    ++userCount;
    if (shutDown)
        ensureDispatchers();
}

void SharedDispatchers::release()
{
    std::shared_ptr<NetworkTaskDispatcher> network;
    std::shared_ptr<AuthTaskDispatcher> auth;

    {
        const juce::ScopedLock sl (lock);
        // Clamped at zero: a count of -1 would be raised only to 0 by the next acquire, and that
        // user would go uncounted.
        userCount = juce::jmax (0, userCount - 1);
        if (userCount > 0 || shutDown)
            return;

        // Set together with the moves under the lock, so one caller alone shuts these dispatchers
        // down and a concurrent request gets new ones.
        shutDown = true;
        network = std::move (networkDispatcher);
        auth = std::move (authDispatcher);
    }

    // Shut down and deleted outside the lock: a running task that asks for the auth
    // dispatcher must not wait on the lock while we wait for that task.
    if (network != nullptr)
        network->shutdown();
    network.reset();

    if (auth != nullptr)
        auth->shutdown();
    auth.reset();
}

std::shared_ptr<AuthTaskDispatcher> SharedDispatchers::getAuthDispatcher()
{
    const juce::ScopedLock sl (lock);
    if (shutDown || authDispatcher == nullptr)
        ensureDispatchers();
    // The shared pointer is copied while the lock is still held.
    return authDispatcher;
}

void SharedDispatchers::ensureDispatchers()
{
    shutDown = false;
    if (authDispatcher == nullptr)
        authDispatcher = std::make_shared<AuthTaskDispatcher>();
    if (networkDispatcher == nullptr)
        networkDispatcher = std::make_shared<NetworkTaskDispatcher>();
}

int SharedDispatchers::getUserCount() const
{
    const juce::ScopedLock sl (lock);
    return userCount;
}

bool SharedDispatchers::isShutDown() const
{
    const juce::ScopedLock sl (lock);
    return shutDown;
}

bool SharedDispatchers::hasNetworkDispatcher() const
{
    const juce::ScopedLock sl (lock);
    return networkDispatcher != nullptr;
}
