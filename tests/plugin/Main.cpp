#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
// The editor tests open windows on a virtual X server that runs no window manager, so the
// atoms a window manager would have created (WM_PROTOCOLS, WM_STATE...) do not exist,
// and JUCE's windows use them unchecked: a request with a missing atom ends the process.
// Create them, as a window manager would, before JUCE opens its display, and keep this
// connection open: a virtual server that loses its last client starts afresh without them.
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        auto openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (dlsym (x11, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
                                  "_NET_WM_WINDOW_TYPE_NORMAL" })
            internAtom (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            if (auto closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay")))
                closeDisplay (display);
        if (x11 != nullptr)
            dlclose (x11);
    }

    void* x11 = nullptr;
    void* display = nullptr;
};
} // namespace

// JUCE's message manager and singletons live for the whole test run, as in a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const WindowManagerAtoms atoms;
    const juce::ScopedJuceInitialiser_GUI juce;

    // Editors remember the window size in a file of the user's: point the user's folders
    // at a scratch folder so that no test reads or writes the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tess-home", "");
    home.getChildFile (".config").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
