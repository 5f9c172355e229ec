#pragma once

#include "account/AuthTaskDispatcher.h"
#include "account/NetworkTaskDispatcher.h"

/** The process-wide holder of the two dispatchers, counted by the audio processors.

    Every audio processor and shadow processor calls acquire() when constructed and release()
    when destroyed; the release that brings the count to zero shuts both dispatchers down
    (queued tasks are dropped without calling back, running ones finish) and deletes them, the
    network dispatcher first. The next acquire() or getAuthDispatcher() creates them again.
    All members may be called from any thread.
*/
class SharedDispatchers
{
public:
    /** The one holder of the process, created on first use. */
    static SharedDispatchers& instance();

    /** A holder of its own (tests); the product uses instance(). Starts with both dispatchers. */
    SharedDispatchers();
    ~SharedDispatchers();

    /** One more user; brings the dispatchers back when they were shut down. */
    void acquire();
    /** One user less; at zero the dispatchers are shut down and deleted before this returns
        (unless a caller of getAuthDispatcher still holds one). Extra releases are ignored. */
    void release();

    /** The auth dispatcher, created again when it was shut down. The caller shares ownership,
        so a concurrent last release cannot delete it under the caller's feet; use it at once
        and do not keep it. */
    std::shared_ptr<AuthTaskDispatcher> getAuthDispatcher();

    int getUserCount() const;
    bool isShutDown() const;
    /** Whether the holder currently has a network dispatcher. */
    bool hasNetworkDispatcher() const;

private:
    /** The caller holds the lock. */
    void ensureDispatchers();

    std::shared_ptr<AuthTaskDispatcher> authDispatcher;
    std::shared_ptr<NetworkTaskDispatcher> networkDispatcher;
    bool shutDown = false;
    int userCount = 0;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (SharedDispatchers)
};
