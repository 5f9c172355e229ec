#pragma once

#include <atomic>
#include <thread>

/*  Sends window notices from a second display connection to an embedder's host window, as the
    display would send them when a child window is reparented into it and then configured: the
    embedder takes the named window as its client on the first, and posts a call to itself on
    the second. The window named is one of the sender's own, so the notices keep reaching it. */
class FakeWindowNotices
{
public:
    /** Starts sending to `hostWindow` at once, until stop() or destruction. */
    explicit FakeWindowNotices (unsigned long hostWindow);
    ~FakeWindowNotices();

    /** False when no display connection could be made: nothing is sent. */
    bool isSending() const noexcept { return connected.load(); }
    /** Bursts of notices sent so far, each read by the message thread before the next. */
    long roundsSent() const noexcept { return rounds.load(); }
    void stop();

private:
    void run (unsigned long hostWindow);

    std::atomic<bool> connected { false }, started { false }, stopping { false };
    std::atomic<long> rounds { 0 };
    std::thread sender;
};
