#pragma once

// tess-render's command line: what to do, and the options that go with it. An option
// that does not apply to the chosen action is refused rather than ignored.

#include "Render.h"

namespace tessrender
{
enum class Action
{
    help,
    version,
    listParameters,
    listPresets,
    demo,
    snapshot,
    saveState, // --save-preset without INPUT and OUTPUT
    render,
};

struct Command
{
    Action action = Action::render;
    juce::String preset; // a --preset argument as given (a factory preset's name or a file); empty for none
    std::vector<Setting> settings;
    std::optional<juce::File> savePreset;
    RenderOptions render; // its quiet flag also silences --demo and --snapshot
    juce::File input, output; // render
    juce::File folder;        // demo
    juce::File image;         // snapshot
    int scalePercent = 100;   // snapshot
};

// A usage error when the arguments are wrong, incomplete, or mix actions or options
// that do not go together.
Command parseCommandLine (const juce::StringArray& args);

extern const char* const kUsage;
} // namespace tessrender
