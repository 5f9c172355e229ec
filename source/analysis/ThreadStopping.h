#pragma once

#include <juce_core/juce_core.h>

namespace YSRAVisualization
{
/** Asks a thread to exit, wakes it and waits for it.

    Returns true when it ended within `timeoutMs`. A thread that does not is never killed:
    killing can leave it holding a lock or half-way through a publication, and its owner would
    then free memory it still uses. The late stop is logged and the call waits until the
    thread has really ended, so the caller may always delete the thread object afterwards.
    Never call it from the thread itself.
*/
inline bool stopAndJoin (juce::Thread& thread, int timeoutMs)
{
    thread.signalThreadShouldExit();
    thread.notify();

    if (thread.waitForThreadToExit (timeoutMs))
        return true;

    juce::Logger::writeToLog ("Thread \"" + thread.getThreadName() + "\" did not stop within "
                              + juce::String (timeoutMs) + " ms; waiting for it to finish");
    thread.waitForThreadToExit (-1);
    return false;
}

/** Linux keeps at most 15 characters of a thread name and refuses longer ones outright, so
    debuggers would show the process name; this sets the first 15. Call from the thread itself. */
inline void setShortOsThreadName (const juce::String& name)
{
    if (name.length() > 15)
        juce::Thread::setCurrentThreadName (name.substring (0, 15));
}
} // namespace YSRAVisualization
