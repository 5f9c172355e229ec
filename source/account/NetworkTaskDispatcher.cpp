#include "account/NetworkTaskDispatcher.h"

NetworkTaskDispatcher::NetworkTaskDispatcher()
    : TaskDispatcher ("NetworkTaskDispatcher", numThreads)
{
}

NetworkTaskDispatcher::~NetworkTaskDispatcher()
{
    // Weak references read null from here on.
    masterReference.clear();
    shutdownAndWaitForRunningTasks();
}
