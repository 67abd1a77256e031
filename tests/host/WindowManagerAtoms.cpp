// A bare X server (the virtual one the tests run under, with no window manager) has no
// WM_PROTOCOLS atom until some client creates it. JUCE only asks whether the window
// manager's atoms exist when it makes its first window, and with none it sets a property
// without a name, which the server refuses, ending the program. The host tests therefore
// create those atoms first, on a connection that stays open for the whole run: a server
// that loses its last client forgets its atoms.

#include <X11/Xlib.h>

#include <initializer_list>

void createWindowManagerAtoms()
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    XSync (display, False);
}
