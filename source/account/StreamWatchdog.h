#pragma once

#include "account/TaskStopSignal.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

/** Cancels a request's stream when its time is up, or when the dispatcher task that runs the
    request is asked to stop (its dispatcher shuts down), so that neither a server that keeps
    dribbling nor a closing plug-in waits on the network. Made and destroyed on the thread that
    uses the stream, which must outlive it.
*/
class StreamWatchdog final : private TaskStopSignal::Listener
{
public:
    StreamWatchdog (juce::WebInputStream& streamToWatch, int limitMs);
    ~StreamWatchdog() override;

    /** Whether the stream was cancelled (its reply, if any, is then incomplete). */
    bool cancelledStream() const;

private:
    void stopRequested() override;
    void cancelWhileLocked();

    juce::WebInputStream& stream;
    const std::shared_ptr<TaskStopSignal> stopSignal;
    mutable std::mutex lock;
    std::condition_variable woken;
    bool finished = false;
    bool cancelled = false;
    std::thread timer;

    JUCE_DECLARE_NON_COPYABLE (StreamWatchdog)
};
