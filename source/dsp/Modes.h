#pragma once

// The effect modes and what sets them apart, in the order of the `mode` parameter's
// choices. Everything that depends on a mode's kind (the parameter's choices, which
// controls the editor dims, the engine's mixing and wet compensation, the screen title,
// the tools and tests that loop over the modes) reads this table, so that a new mode is
// added here, in its kernel, its screen picture and its reference case.
//
// The stored `mode` index is the position in this table: never reorder it.

#include <array>
#include <string_view>

namespace tessdsp
{
enum Mode
{
    chorus = 0,
    flanger = 1,
    phaser = 2,
    tremolo = 3,
    autoPan = 4,
    vibrato = 5
};

struct ModeTraits
{
    std::string_view name;        // the parameter's choice text
    std::string_view screenTitle; // the modulation screen's heading
    bool mixesDry;                // the output mixes wet and dry by `mix`; else it is the wet signal alone
    bool usesFeedback;
    bool usesStereoOffset; // the right channel's LFO runs `stereo` ahead of the left
    float wetCompensation; // gain of the wet signal in the mix (modes that mix only)
};

inline constexpr std::array<ModeTraits, 6> kModes { {
    { "Chorus", "CHORUS", true, true, true, 0.85f },
    { "Flanger", "FLANGER", true, true, true, 0.85f },
    { "Phaser", "PHASER", true, true, true, 1.0f },
    { "Tremolo", "TREMOLO", false, false, true, 0.85f },
    { "Auto-Pan", "AUTO-PAN", false, false, false, 0.85f },
    { "Vibrato", "VIBRATO", false, false, true, 0.85f },
} };

inline constexpr int kModeCount = static_cast<int> (kModes.size());

// The traits of a mode index; an index outside the table is the last mode, which is how
// the engine treats it.
constexpr const ModeTraits& modeTraits (int mode)
{
    return kModes[static_cast<size_t> (mode >= 0 && mode < kModeCount ? mode : kModeCount - 1)];
}

// The index the engine runs for a mode value (the nearest integer of the parameter).
constexpr int clampedMode (int mode) { return mode >= 0 && mode < kModeCount ? mode : kModeCount - 1; }
} // namespace tessdsp
