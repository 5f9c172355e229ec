#include "account/AuthTaskDispatcher.h"

AuthTaskDispatcher::AuthTaskDispatcher()
    : TaskDispatcher ("AuthTaskDispatcher", numThreads)
{
}

AuthTaskDispatcher::~AuthTaskDispatcher()
{
    // Running tasks use the listener registry until they return.
    shutdownAndWaitForRunningTasks();
}

void AuthTaskDispatcher::postAuthEvent (int kind, const juce::var& payload)
{
    std::weak_ptr<AuthTaskDispatcher> weakSelf = weak_from_this();
    juce::MessageManager::callAsync ([weakSelf, kind, payload]
        {
            if (auto self = weakSelf.lock())
                self->notifyListeners (kind, payload); });
}
