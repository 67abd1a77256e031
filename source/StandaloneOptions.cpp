/*
 * Works out from the command line and the display name whether to stop with an exit code and a
 * message. decide answers help and version requests first, then refuses unknown long options, and
 * only then looks at the display, through the check passed in as canOpen. canOpenDisplay can serve
 * as that check: it makes a real X connection and closes it again at once.
 */
#include "StandaloneOptions.h"

#include <dlfcn.h>

#ifndef JucePlugin_VersionString
 // This has to be a string literal, because decide joins it to the literals beside it at compile
 // time.
 #define JucePlugin_VersionString "unknown"
#endif

namespace standalone
{
bool canOpenDisplay (const char* display)
{
#if defined(__linux__)
    // The library is looked up at run time, so a machine without libX11 gets false here.
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    using Open = void* (*) (const char*);
    using Close = int (*) (void*);
    auto open = reinterpret_cast<Open> (dlsym (x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close> (dlsym (x11, "XCloseDisplay"));
    // Both functions must be found before connecting, since a connection opened without
    // XCloseDisplay at hand could not be closed again.
    bool opened = false;
    if (open != nullptr && close != nullptr)
        if (void* connection = open (display))
        {
            opened = true;
            close (connection);
        }
    // libX11 stays loaded: JUCE opens it again at once, and unloading a library that
    // registered its own handlers is asking for trouble.
    return opened;
#else
    (void) display;
    return true;
#endif
}

std::string helpText()
{
    return "Usage: tess-modulation [--help | --version]\n"
           "\n"
           "Runs the Tess Modulation effect (chorus, flanger, phaser, tremolo, auto-pan and\n"
           "vibrato) on live audio, with the plug-in's editor, in a window on the X display.\n"
           "\n"
           "Audio: Options > Audio/MIDI Settings... chooses JACK or ALSA, the devices, the\n"
           "sample rate and the buffer size. With JACK, connect its ports in any patchbay.\n"
           "\n"
           "The audio input starts muted (\"Audio input is muted to avoid feedback loop\"), so\n"
           "that a microphone next to the speakers cannot howl. To play through the effect,\n"
           "click \"Settings...\" in the yellow bar (or Options > Audio/MIDI Settings...) and\n"
           "untick \"Mute audio input\"; the choice is kept for the next start.\n"
           "\n"
           "Options:\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Files:\n"
           "  ~/.config/Tess Modulation.settings      the audio settings and the last state\n"
           "  ~/.config/Tessavane/window-size.txt     the window scale, shared with the plug-ins\n";
}

Decision decide (const std::vector<std::string>& arguments, const char* display, DisplayCheck canOpen)
{
    // This pass covers all arguments before any is refused, so "--foo --help" prints the help with
    // code 0 instead of rejecting "--foo" with code 2.
    for (const auto& argument : arguments)
    {
        if (argument == "--help" || argument == "-h")
            return { 0, helpText() };
        if (argument == "--version")
            return { 0, std::string ("tess-modulation " JucePlugin_VersionString "\n") };
    }
    // Desktop environments and session managers pass options of their own (-psn_..., or
    // X toolkit options); only a lone word that looks like ours is refused.
    for (const auto& argument : arguments)
        if (argument.rfind ("--", 0) == 0)
            return { 2, "tess-modulation: unknown option " + argument + " (try --help)\n" };

    // Given null, XOpenDisplay would read DISPLAY itself, so null and empty names are caught
    // before canOpen is called. The message further down also needs a non-null name to append.
    if (display == nullptr || *display == '\0')
        return { 1, "tess-modulation: no X display: DISPLAY is not set. The application needs a "
                    "graphical session (the plug-ins and tess-render do not).\n" };
    if (! canOpen (display))
        return { 1, std::string ("tess-modulation: cannot open the X display \"") + display
                        + "\" (is the X server running, and may this user connect to it?)\n" };
    return {};
}
} // namespace standalone
