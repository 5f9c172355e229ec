#include "ui/settings/EmbeddedWindowRelease.h"

#include <juce_gui_extra/juce_gui_extra.h>

// The framework's own display connection and symbols, as its headers offer them with the X11
// headers before them; compiled on its own, as these headers define macros (None, Bool).
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/Xmd.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#if JUCE_USE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#if JUCE_USE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif
#if JUCE_USE_XSHM
#include <X11/extensions/XShm.h>
#endif
#if JUCE_USE_XRENDER
#include <X11/extensions/Xrender.h>
#include <X11/extensions/Xcomposite.h>
#endif
#if JUCE_USE_XCURSOR
#include <X11/Xcursor/Xcursor.h>
#endif
#undef SIZEOF
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>
#include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>

namespace EmbeddedWindow
{
void stopNotices (juce::XEmbedComponent& embedder, bool releaseClient)
{
    if (releaseClient)
        embedder.removeClient();

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    // The framework's browser embeds the window its child made, and the framework asserts (in
    // debug builds only) that such an embedder's host is not asked for. It has one all the same.
    const auto host = (::Window) embedder.getHostWindowID();
    if (display == nullptr || host == 0)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock; // as the framework's own calls on its display
    auto* x11 = juce::X11Symbols::getInstance();
    // Not selected, nothing more about the host comes from the display; once synced, all it sent
    // before is in the queue and dropped here. Notices about the window let go of are ignored by
    // the embedder unless one about the host made it take that window again.
    x11->xSelectInput (display, host, NoEventMask);
    x11->xSync (display, False);
    XEvent event;
    constexpr int firstEventType = 2; // KeyPress, a name undefined above for the framework's class
    for (int type = firstEventType; type < LASTEvent; ++type)
        while (x11->xCheckTypedWindowEvent (display, host, type, &event) == True)
        {
        }
}
} // namespace EmbeddedWindow
