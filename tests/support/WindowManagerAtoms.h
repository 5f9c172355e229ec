#pragma once

#include <X11/Xlib.h>

/*  A bare virtual display has no window manager, so the atoms a window manager would create do
    not exist and the framework's window code would use atom 0 and fail. This creates them, and
    holds its connection open for the whole run so the server does not reset and forget them. */
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        // Test processes share one display, so a window of another process can vanish between
        // a query and its reply. The framework only installs a tolerant handler in an
        // application; do the same here instead of letting Xlib's default handler exit.
        XSetErrorHandler ([] (Display*, XErrorEvent*)
            { return 0; });

        if ((display = XOpenDisplay (nullptr)) == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                 "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                 "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                 "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
            XInternAtom (display, name, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    Display* display = nullptr;
};
