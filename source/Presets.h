#pragma once

// The factory presets, declared once. The LV2 bundle's presets, the VST3 preset files,
// tess-render's --preset names and the tests all derive from this table.
//
// A preset sets every parameter but `bypass`: choosing a sound never switches the effect
// on or off behind the user's back. Choice parameters are given by their texts, which the
// checks at the end of this file hold against the parameter table.

#include "Parameters.h"

#include <array>
#include <string_view>

namespace presets
{
struct Preset
{
    std::string_view name;
    std::string_view mode;
    float rateHz;
    std::string_view sync;
    std::string_view note;
    float depth;
    float feedback;
    std::string_view wave;
    float stereo;
    float tone;
    float mix;
    float outDb;
};

inline constexpr int kPresetsPerMode = 4;

// Four per mode: a subtle one, a classic one, one locked to the host's tempo and an
// extreme one. The names start with the mode, so that a host's flat, sorted preset list
// still groups them. The output levels make up for what the wet signal loses: on a mix of
// plucked chords and noise bursts, every chorus, flanger, phaser and vibrato preset is
// within 0.1 dB of the dry signal's RMS level. Tremolo and auto-pan presets stay within
// 1.8 dB of it: full make-up would lift the peaks of a deep tremolo, or of a signal panned
// hard to one side, 3 dB over the dry peaks, so they are held to about 2 dB over.
inline constexpr std::array<Preset, kPresetsPerMode * tessdsp::kModeCount> kFactory { {
    //  name                     mode         rate  sync    note      depth   fdbk  wave        stereo   tone    mix    out
    { "Chorus Silk",             "Chorus",    0.35f, "Free", "1/4",    30.0f,   0.0f, "Sine",      60.0f,   0.0f, 35.0f,  1.5f },
    { "Chorus Ensemble",         "Chorus",    0.80f, "Free", "1/4",    55.0f,   0.0f, "Triangle",  80.0f,   0.0f, 50.0f,  2.0f },
    { "Chorus Bar Bloom",        "Chorus",    0.80f, "Sync", "1/1",    65.0f,  15.0f, "Sine",     100.0f,  10.0f, 50.0f,  1.7f },
    { "Chorus Seasick",          "Chorus",    3.20f, "Free", "1/4",   100.0f,  45.0f, "Sine",     100.0f,   0.0f, 60.0f,  1.8f },

    { "Flanger Whisper",         "Flanger",   0.12f, "Free", "1/4",    45.0f,  25.0f, "Sine",      40.0f,   0.0f, 35.0f,  1.2f },
    { "Flanger Jet",             "Flanger",   0.20f, "Free", "1/4",    85.0f,  65.0f, "Triangle",  20.0f,  15.0f, 50.0f,  1.2f },
    { "Flanger Two-Bar Sweep",   "Flanger",   0.80f, "Sync", "2/1",    80.0f,  50.0f, "Triangle",  50.0f,   0.0f, 50.0f,  1.3f },
    { "Flanger Metal Throat",    "Flanger",   4.50f, "Free", "1/4",    90.0f, -85.0f, "Sine",      50.0f, -10.0f, 55.0f, -0.3f },

    { "Phaser Drift",            "Phaser",    0.18f, "Free", "1/4",    40.0f,   0.0f, "Sine",      50.0f,   0.0f, 40.0f,  1.4f },
    { "Phaser Swirl",            "Phaser",    0.50f, "Free", "1/4",    70.0f,  45.0f, "Sine",      25.0f,   0.0f, 50.0f,  1.2f },
    { "Phaser Dotted Pulse",     "Phaser",    0.80f, "Sync", "1/4.",   75.0f,  35.0f, "Triangle",  50.0f,   0.0f, 50.0f,  1.4f },
    { "Phaser Vortex",           "Phaser",    2.40f, "Free", "1/4",   100.0f,  85.0f, "Ramp",     100.0f,  20.0f, 55.0f,  0.1f },

    { "Tremolo Breath",          "Tremolo",   3.00f, "Free", "1/4",    25.0f,   0.0f, "Sine",       0.0f,   0.0f, 50.0f,  1.0f },
    { "Tremolo Surf",            "Tremolo",   5.50f, "Free", "1/4",    60.0f,   0.0f, "Triangle",   0.0f, -15.0f, 50.0f,  1.5f },
    { "Tremolo Eighth Chop",     "Tremolo",   0.80f, "Sync", "1/8",    85.0f,   0.0f, "Square",     0.0f,   0.0f, 50.0f,  1.5f },
    { "Tremolo Helicopter",      "Tremolo",   9.00f, "Free", "1/4",   100.0f,   0.0f, "Square",   100.0f,  10.0f, 50.0f,  1.5f },

    { "Auto-Pan Sway",           "Auto-Pan",  0.20f, "Free", "1/4",    30.0f,   0.0f, "Sine",      50.0f,   0.0f, 50.0f,  0.0f },
    { "Auto-Pan Ping-Pong",      "Auto-Pan",  1.00f, "Free", "1/4",    75.0f,   0.0f, "Triangle",  50.0f,   0.0f, 50.0f, -0.5f },
    { "Auto-Pan Quarter Bounce", "Auto-Pan",  0.80f, "Sync", "1/4",    85.0f,   0.0f, "Square",    50.0f,   0.0f, 50.0f, -1.0f },
    { "Auto-Pan Dizzy",          "Auto-Pan",  6.00f, "Free", "1/4",   100.0f,   0.0f, "Square",    50.0f,   5.0f, 50.0f, -1.0f },

    { "Vibrato Tape Wow",        "Vibrato",   0.60f, "Free", "1/4",    30.0f,   0.0f, "Sine",       0.0f, -20.0f, 50.0f,  0.0f },
    { "Vibrato Singer",          "Vibrato",   5.50f, "Free", "1/4",    40.0f,   0.0f, "Sine",       0.0f,   0.0f, 50.0f,  0.0f },
    { "Vibrato Triplet Warble",  "Vibrato",   0.80f, "Sync", "1/8T",   55.0f,   0.0f, "Triangle",  50.0f,   0.0f, 50.0f,  0.0f },
    { "Vibrato Broken Tape",     "Vibrato",   1.30f, "Free", "1/4",   100.0f,   0.0f, "Ramp",     100.0f, -30.0f, 50.0f,  0.0f },
} };

// Index of a choice text among a choice parameter's choices, or -1.
constexpr int choiceIndex (params::Index parameter, std::string_view text)
{
    const auto& info = params::kTable[static_cast<size_t> (parameter)];
    for (int i = 0; i < info.numChoices; ++i)
        if (info.choices[static_cast<size_t> (i)] == text)
            return i;
    return -1;
}

// Whether presets set a parameter: all but `bypass`.
constexpr bool sets (params::Index parameter) { return parameter != params::bypass; }

// The raw value (in the parameter's own range) that a preset gives each parameter; the
// entry for `bypass` is its default and is never applied.
constexpr std::array<float, params::count> values (const Preset& preset)
{
    auto v = params::defaults();
    v[params::mode] = static_cast<float> (choiceIndex (params::mode, preset.mode));
    v[params::rate] = preset.rateHz;
    v[params::sync] = static_cast<float> (choiceIndex (params::sync, preset.sync));
    v[params::note] = static_cast<float> (choiceIndex (params::note, preset.note));
    v[params::depth] = preset.depth;
    v[params::feedback] = preset.feedback;
    v[params::wave] = static_cast<float> (choiceIndex (params::wave, preset.wave));
    v[params::stereo] = preset.stereo;
    v[params::tone] = preset.tone;
    v[params::mix] = preset.mix;
    v[params::out] = preset.outDb;
    return v;
}

// Index of a factory preset by its exact name, or -1.
constexpr int indexOf (std::string_view name)
{
    for (size_t i = 0; i < kFactory.size(); ++i)
        if (kFactory[i].name == name)
            return static_cast<int> (i);
    return -1;
}

namespace detail
{
constexpr bool isValid (const Preset& preset)
{
    if (preset.name.empty())
        return false;
    for (const char c : preset.name)
        if (c == '/' || c == '\\' || c == ':' || c == '"' || c < ' ')
            return false; // the name is also a file name and a quoted Turtle string

    const auto v = values (preset);
    for (int i = 0; i < params::count; ++i)
    {
        const auto& info = params::kTable[static_cast<size_t> (i)];
        const float value = v[static_cast<size_t> (i)];
        if (value < info.minimum || value > info.maximum)
            return false; // an unknown choice text gives -1, which is out of range too
    }
    return true;
}

constexpr bool allValidAndUniquelyNamed()
{
    for (size_t i = 0; i < kFactory.size(); ++i)
    {
        if (! isValid (kFactory[i]))
            return false;
        for (size_t k = 0; k < i; ++k)
            if (kFactory[k].name == kFactory[i].name)
                return false;
    }
    return true;
}
} // namespace detail

namespace detail
{
constexpr bool everyModeHasItsPresets()
{
    for (int mode = 0; mode < tessdsp::kModeCount; ++mode)
    {
        int count = 0;
        for (const auto& preset : kFactory)
            count += choiceIndex (params::mode, preset.mode) == mode ? 1 : 0;
        if (count != kPresetsPerMode)
            return false;
    }
    return true;
}
} // namespace detail

static_assert (detail::everyModeHasItsPresets(), "every mode needs kPresetsPerMode factory presets");
static_assert (detail::allValidAndUniquelyNamed(),
               "every factory preset needs a unique name usable as a file name and values within the parameters' ranges");
} // namespace presets
