#include "support/FakeWindowNotices.h"

#include "support/WaitFor.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>

FakeWindowNotices::FakeWindowNotices (unsigned long hostWindow)
    : sender ([this, hostWindow] { run (hostWindow); })
{
    TestWait::until ([this] { return started.load(); });
}

FakeWindowNotices::~FakeWindowNotices()
{
    stop();
}

void FakeWindowNotices::stop()
{
    stopping = true;
    if (sender.joinable())
        sender.join();
}

void FakeWindowNotices::run (unsigned long hostWindow)
{
    auto* display = XOpenDisplay (nullptr);
    connected = display != nullptr;
    started = true;
    if (display == nullptr)
        return;

    const auto root = DefaultRootWindow (display);
    const Window ours[] { XCreateSimpleWindow (display, root, 0, 0, 16, 16, 0, 0, 0),
        XCreateSimpleWindow (display, root, 0, 0, 16, 16, 0, 0, 0) };
    XSync (display, False);
    constexpr int burst = 24;
    while (! stopping.load())
    {
        // A burst, each notice of it read in one go: the embedder takes each window in turn, and
        // waits on the display for each take.
        for (int i = 0; i < burst; ++i)
        {
            const auto window = ours[i % 2];
            // Errors (the host window gone, once its embedder is deleted) go to the error handler
            // the framework installed for the whole process, which ignores them.
            XEvent reparent {};
            reparent.xreparent.type = ReparentNotify;
            reparent.xreparent.event = (Window) hostWindow;
            reparent.xreparent.window = window;
            reparent.xreparent.parent = (Window) hostWindow;
            XSendEvent (display, (Window) hostWindow, False, SubstructureNotifyMask, &reparent);

            XEvent configure {};
            configure.xconfigure.type = ConfigureNotify;
            configure.xconfigure.event = window;
            configure.xconfigure.window = window;
            configure.xconfigure.width = 16;
            configure.xconfigure.height = 16;
            XSendEvent (display, window, False, StructureNotifyMask, &configure);
        }
        XSync (display, False);
        ++rounds;
        // Paced by the message thread: sent faster than it reads them, the notices fill its
        // connection until the display stops reading what it sends.
        auto caughtUp = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([caughtUp] { *caughtUp = true; });
        while (! caughtUp->load() && ! stopping.load())
            std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    for (auto window : ours)
        XDestroyWindow (display, window);
    XCloseDisplay (display);
}
