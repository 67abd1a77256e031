// tess-render: runs audio files through the plug-in's processor exactly as a host would,
// saves presets, lists the parameters, draws the editor and renders the demo.
//
// Errors are reported in one line on standard error; the exit status is 2 for a wrong
// command line and 1 for a failure while running. Nothing is written after a refused
// command line, and every file is written whole or not at all.

#include "AtomicFile.h"
#include "CommandLine.h"
#include "Demo.h"
#include "Failure.h"
#include "InputAudio.h"
#include "Snapshot.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace tessrender
{
namespace
{
void renderFiles (const Command& command)
{
    ModulationProcessor processor;
    applySettings (processor, command.preset, command.settings);

    // The preset holds the state before any --change; it is written after the audio,
    // once the render has succeeded.
    std::optional<juce::MemoryBlock> state;
    if (command.savePreset)
    {
        requireWritable (*command.savePreset);
        state = stateOf (processor);
    }

    auto input = readInputAudio (command.input);
    if (! input)
        runError (input.error);
    render (processor, *input.reader, command.output, command.render);
    if (state)
        writeBytes (*command.savePreset, *state);
}

int run (const Command& command)
{
    switch (command.action)
    {
        case Action::help:
            std::printf ("%s", kUsage);
            break;
        case Action::version:
            std::printf ("tess-render %s\n", JucePlugin_VersionString);
            break;
        case Action::listParameters:
            listParameters();
            break;
        case Action::listPresets:
            listPresets();
            break;
        case Action::demo:
            demo (command.folder, command.render.quiet);
            break;
        case Action::snapshot:
        {
            ModulationProcessor processor;
            applySettings (processor, command.preset, command.settings);
            snapshot (processor, command.image, command.scalePercent, command.render.quiet);
            break;
        }
        case Action::saveState:
        {
            ModulationProcessor processor;
            applySettings (processor, command.preset, command.settings);
            writeBytes (*command.savePreset, stateOf (processor));
            break;
        }
        case Action::render:
            renderFiles (command);
            break;
    }
    return 0;
}
} // namespace
} // namespace tessrender

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        // A JUCE string made from malformed UTF-8 reads past its end when it is cut into
        // pieces, so such an argument is refused before it becomes one.
        const auto length = std::strlen (argv[i]);
        if (length > static_cast<size_t> (std::numeric_limits<int>::max())
            || ! juce::CharPointer_UTF8::isValidString (argv[i], static_cast<int> (length)))
        {
            std::fprintf (stderr, "tess-render: argument %d is not valid UTF-8\n", i);
            return tessrender::kUsageError;
        }
        args.add (juce::String::fromUTF8 (argv[i]));
    }
    try
    {
        return tessrender::run (tessrender::parseCommandLine (args));
    }
    catch (const tessrender::Failure& failure)
    {
        std::fprintf (stderr, "tess-render: %s\n", failure.message.toRawUTF8());
        return failure.status;
    }
}
