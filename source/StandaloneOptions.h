#pragma once

// What the Standalone does with its command line before JUCE starts: --help and --version
// print and exit, anything else unknown is refused, and without an X display it says so
// and exits instead of waiting for a window that cannot open.

#include <string>
#include <vector>

namespace standalone
{
struct Decision
{
    // The exit status, or -1 to start the application.
    int exitStatus = -1;
    // What to print: on standard output when the status is 0, else on standard error.
    std::string text;
};

// Whether an X connection to the display can be opened (libX11 is loaded for the check,
// as JUCE loads it, so that the application does not link it).
bool canOpenDisplay (const char* display);

using DisplayCheck = bool (*) (const char* display);

// `arguments` without the program's name; `display` is $DISPLAY (null when unset).
Decision decide (const std::vector<std::string>& arguments, const char* display, DisplayCheck canOpen);

// The --help text.
std::string helpText();
} // namespace standalone
