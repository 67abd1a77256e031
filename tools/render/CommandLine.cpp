/*
 * Turns the arguments into one checked Command. A single pass looks each option up in a table,
 * stores its value and sets the other arguments aside; only then is the action settled, from an
 * action option, from two file names, or from a preset to save. A last pass compares every given
 * option with that action, so options may come in any order. Whatever is wrong ends the parse
 * through usageError, which throws, so a Command that is returned has passed all the checks.
 */
#include "CommandLine.h"

#include "Failure.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessrender
{
const char* const kUsage =
    "usage: tess-render [options] INPUT OUTPUT\n"
    "       tess-render [--preset NAME|FILE] [--set ID=VALUE ...] --save-preset OUT\n"
    "       tess-render --snapshot OUT.png [--scale 100|85|75] [--preset NAME|FILE] [--set ID=VALUE ...]\n"
    "       tess-render --list-params\n"
    "       tess-render --list-presets\n"
    "       tess-render --demo DIR\n"
    "       tess-render --help | --version\n"
    "INPUT is a WAV, AIFF or FLAC file. OUTPUT is written in the format its name ends in:\n"
    ".wav (32-bit float), .aif or .aiff, .flac (24-bit, clipped at full scale).\n"
    "options:\n"
    "  --set ID=VALUE          a parameter's value in its own range, or a choice by its text\n"
    "  --change FRAME:ID=VALUE the value changes before the block that starts at FRAME\n"
    "  --block N               block size in frames (default 512)\n"
    "  --bpm X                 the host tempo; without it the play head reports none, and\n"
    "                          tempo-synced settings (sync=Sync) run at 120 BPM\n"
    "  --ppq P                 song position of the first frame, in quarter notes\n"
    "  --playing               the transport plays: the song position advances with the\n"
    "                          audio (at 120 BPM without --bpm) and a synced LFO follows it\n"
    "  --preset NAME|FILE      start from a factory preset (see --list-presets; letter case\n"
    "                          does not matter), or else from a file: a state block saved\n"
    "                          with --save-preset, or a VST3 preset (.vstpreset) of this plug-in\n"
    "  --save-preset FILE      save the state after --preset and --set are applied\n"
    "  --quiet                 no progress bar, and no lines from --demo or --snapshot\n"
    "  --snapshot OUT.png      draw the editor a host shows into a PNG of the window's size\n"
    "  --scale 100|85|75       the window scale of the snapshot (default 100)\n"
    "Options that do not apply to what is asked for are refused.\n";

namespace
{
// One bit for each action, so that a set of actions fits in one number: saveState is the
// enumerator 6 and gives 64, render is 7 and gives 128.
constexpr unsigned bit (Action action) { return 1u << static_cast<unsigned> (action); }

constexpr unsigned kRendering = bit (Action::render);
// The actions that start from a processor state, and so accept --preset and --set.
constexpr unsigned kStateActions = bit (Action::render) | bit (Action::saveState) | bit (Action::snapshot);

// A row of the option table. An option with an empty selects only modifies an action;
// --save-preset is such a row, because it can go along with a rendering or stand alone, which
// parseCommandLine decides from the file names.
struct Option
{
    const char* name;
    bool takesValue;
    bool repeatable;
    unsigned actions;               // the actions it applies to
    std::optional<Action> selects; // the action it asks for, if it is one
};

// Every option, and what it applies to.
const Option kOptions[] {
    { "--set", true, true, kStateActions, {} },
    { "--preset", true, false, kStateActions, {} },
    { "--save-preset", true, false, bit (Action::render) | bit (Action::saveState), {} },
    { "--change", true, true, kRendering, {} },
    { "--block", true, false, kRendering, {} },
    { "--bpm", true, false, kRendering, {} },
    { "--ppq", true, false, kRendering, {} },
    { "--playing", false, false, kRendering, {} },
    { "--quiet", false, false, kRendering | bit (Action::demo) | bit (Action::snapshot), {} },
    { "--scale", true, false, bit (Action::snapshot), {} },
    { "--snapshot", true, false, bit (Action::snapshot), Action::snapshot },
    { "--list-params", false, false, bit (Action::listParameters), Action::listParameters },
    { "--list-presets", false, false, bit (Action::listPresets), Action::listPresets },
    { "--demo", true, false, bit (Action::demo), Action::demo },
};

// The pointer goes into kOptions, so the same option always gives the same address, and
// parseCommandLine finds repeats by comparing pointers. Null for an unknown name.
const Option* findOption (const juce::String& name)
{
    for (const auto& option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Names an action for error messages. Help and version share the last return only to complete the
// switch: parseCommandLine returns before it could describe them.
juce::String describe (Action action)
{
    switch (action)
    {
        case Action::listParameters: return "--list-params";
        case Action::listPresets: return "--list-presets";
        case Action::demo: return "--demo";
        case Action::snapshot: return "--snapshot";
        case Action::saveState: return "saving a preset without INPUT and OUTPUT";
        case Action::render:
        case Action::help:
        case Action::version: break;
    }
    return "rendering";
}

double parseNumber (const juce::String& option, const juce::String& value)
{
    const auto parsed = readNumber (value);
    if (! parsed)
        usageError ("'" + value + "' is not a number for " + option);
    // Reached only with a value, since usageError does not return.
    return *parsed;
}

juce::int64 parseFrame (const juce::String& text)
{
    // Allowing digits alone refuses signs, spaces and fractions, and at most 15 of them always fit
    // in 64 bits, so the conversion cannot overflow.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 15)
        usageError ("'" + text + "' is not a frame number");
    return text.getLargeIntValue();
}

// Reads one option's value into the command.
void take (Command& command, const juce::String& option, const juce::String& value)
{
    if (option == "--set")
    {
        const auto setting = parseSetting (value);
        // A second value for the same parameter is refused rather than letting the last one win.
        for (const auto& earlier : command.settings)
            if (earlier.info == setting.info)
                usageError (toJuceString (setting.info->id) + " is set twice");
        command.settings.push_back (setting);
    }
    else if (option == "--change")
    {
        const int colon = value.indexOfChar (':');
        // Catches both a missing colon (-1) and an empty frame (0). The split is at the first
        // colon, so any later one stays part of the setting.
        if (colon <= 0)
            usageError ("expected FRAME:ID=VALUE, not '" + value + "'");
        const auto frame = parseFrame (value.substring (0, colon));
        const auto setting = parseSetting (value.substring (colon + 1));
        // Changes are kept by frame, and several may share one. Only the same parameter twice at
        // the same frame is refused, as nothing would say which value holds; at different frames
        // it may repeat freely.
        const auto [first, last] = command.render.changes.equal_range (frame);
        for (auto earlier = first; earlier != last; ++earlier)
            if (earlier->second.info == setting.info)
                usageError ("--change sets " + toJuceString (setting.info->id) + " twice at frame " + juce::String (frame));
        command.render.changes.emplace (frame, setting);
    }
    else if (option == "--block")
    {
        const double block = parseNumber (option, value);
        // The range and whole-number tests come before the cast, which is therefore exact: 512
        // passes, while 0, 512.5 and 65537 are refused.
        if (block < 1 || block > 65536 || block != std::floor (block))
            usageError ("--block must be a whole number from 1 to 65536");
        command.render.blockSize = static_cast<int> (block);
    }
    else if (option == "--bpm")
    {
        const double bpm = parseNumber (option, value);
        if (bpm <= 0.0)
            usageError ("--bpm must be above 0");
        command.render.playHead.bpm = bpm;
    }
    else if (option == "--ppq")
        command.render.playHead.ppq = parseNumber (option, value);
    else if (option == "--playing")
        command.render.playHead.playing = true;
    else if (option == "--quiet")
        command.render.quiet = true;
    else if (option == "--preset")
        command.preset = value;
    else if (option == "--save-preset")
        command.savePreset = fileArgument (value);
    else if (option == "--scale")
    {
        const auto scale = value.trim();
        // Compared as text, so "85.0" or "85%" is refused, while spaces around the number are
        // dropped first.
        if (scale != "100" && scale != "85" && scale != "75")
            usageError ("--scale must be 100, 85 or 75, not '" + scale + "'");
        command.scalePercent = scale.getIntValue();
    }
    else if (option == "--snapshot")
        command.image = fileArgument (value);
    else if (option == "--demo")
        command.folder = fileArgument (value);
}
} // namespace

Command parseCommandLine (const juce::StringArray& args)
{
    Command command;
    juce::StringArray positional;
    std::vector<const Option*> given;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Ends the parse at once, without looking at what follows: "--help --bogus" asks for help,
        // but "--bogus --help" fails on the unknown option first.
        if (arg == "--help" || arg == "-h" || arg == "--version")
        {
            command.action = arg == "--version" ? Action::version : Action::help;
            return command;
        }

        // A lone "-" counts as a file name, not as an option.
        if (! arg.startsWith ("-") || arg.length() == 1)
        {
            positional.add (arg);
            continue;
        }
        const auto* option = findOption (arg);
        if (option == nullptr)
            usageError ("unknown option " + arg + " (see --help)");
        // Only --set and --change may come more than once; take checks their values for duplicates
        // itself.
        if (! option->repeatable && std::find (given.begin(), given.end(), option) != given.end())
            usageError (arg + " is given twice");
        given.push_back (option);

        juce::String value;
        if (option->takesValue)
        {
            if (i + 1 >= args.size())
                usageError (arg + " needs a value");
            // The next argument is taken whatever it looks like, which lets "--ppq -4" pass a
            // negative number. It also means that "--preset --help" names a preset called
            // "--help".
            value = args[++i];
        }
        // Options that only select an action and have no value, such as --list-params, match no
        // branch in take; their entry in given is what counts.
        take (command, arg, value);
    }

    // The action: one of the action options, else rendering when INPUT and OUTPUT are
    // given, else saving the state alone.
    std::optional<Action> chosen;
    for (const auto* option : given)
    {
        if (! option->selects)
            continue;
        // "--snapshot a.png --demo d" stops here, since each of the two selects an action.
        if (chosen)
            usageError (describe (*chosen) + " and " + option->name + " cannot be combined");
        chosen = option->selects;
    }
    if (chosen)
    {
        if (! positional.isEmpty())
            usageError (describe (*chosen) + " takes no INPUT or OUTPUT");
        command.action = *chosen;
    }
    else if (positional.size() == 2)
    {
        command.action = Action::render;
        command.input = fileArgument (positional[0]);
        command.output = fileArgument (positional[1]);
        // Checked while parsing, so a bad pair of names is reported before any audio is processed.
        if (command.output == command.input)
            usageError ("the output must not be the input");
        if (! outputFormatOf (command.output))
            usageError ("OUTPUT must end in .wav, .aiff, .aif or .flac (the format it is written in), not '"
                        + command.output.getFileName() + "'");
        if (command.savePreset && (*command.savePreset == command.output || *command.savePreset == command.input))
            usageError ("--save-preset must not name the input or the output");
    }
    else if (positional.isEmpty() && command.savePreset)
        command.action = Action::saveState;
    else
        usageError ("expected INPUT and OUTPUT (see --help)");

    // Has to wait until the action is known. For example, "--save-preset p --block 64" settles on
    // saveState (64), but --block applies to rendering only (128); the two share no bit, so it is
    // refused.
    for (const auto* option : given)
        if ((option->actions & bit (command.action)) == 0)
            usageError (juce::String (option->name) + " does not apply to " + describe (command.action));
    return command;
}
} // namespace tessrender
