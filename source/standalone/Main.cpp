// The Standalone's entry point. JUCE's own application runs the window and the audio
// devices; this answers --help and --version first, and refuses to start without an X
// display, where JUCE would wait forever for a window that cannot open.
//
// Compiled into the Standalone alone (cmake/Plugin.cmake), which is built with
// JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT so that this main() replaces JUCE's.

#include "../StandaloneOptions.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto decision = standalone::decide (arguments, std::getenv ("DISPLAY"), standalone::canOpenDisplay);
    if (! decision.text.empty())
        std::fputs (decision.text.c_str(), decision.exitStatus == 0 ? stdout : stderr);
    if (decision.exitStatus >= 0)
        return decision.exitStatus;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
