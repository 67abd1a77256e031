#pragma once

// The effect modes and what sets them apart, in the order of the `mode` parameter's
// choices. The stored `mode` index is the position in this table: never reorder it.
//
// Everything that depends on a mode reads this table: the parameter's choices, the
// engine's mixing, wet compensation and memory upkeep, the kernel sets, which controls
// the editor dims, the screen's title and picture, the demo renders, and, through
// cmake/Modes.cmake, the plug-in's description, the package's texts and the benchmark's
// names. Adding a mode takes:
//   1. a row here and its name in the enum;
//   2. its formula in Formulas.h;
//   3. its kernel in KernelsImpl.h (for a delay-line mode, an instance of DelayKernel
//      with its formula), named by a KernelOf specialisation; the kernel sets fail to
//      compile without one;
//   4. its screen picture: a Picture kind of the row, and a new kind is drawn in
//      ModEditor.cpp (the switch there has no default, so the compiler names a kind it
//      does not draw);
//   5. its factory presets in Presets.h, kPresetsPerMode of them (checked at compile
//      time);
//   6. its case in the reference engine (tests/dsp/reference/ReferenceEngine.cpp), which
//      the reference tests hold every instruction set against.
// Memories that a mode keeps between samples go in KernelState (Kernels.h) and are named
// by the row's `memories`, so that the engine clears and checks them.

#include <iterator>
#include <string_view>

namespace tessdsp
{
enum Mode
{
    chorus,
    flanger,
    phaser,
    tremolo,
    autoPan,
    vibrato
};

// The memories of the kernels (KernelState), as bits of ModeTraits::memories.
enum Memory : unsigned
{
    noMemory = 0,
    delayFeedbackMemory = 1u << 0, // the last wet sample, fed back into the delay line
    allpassMemory = 1u << 1,       // the stages of the all-pass chain
    chainFeedbackMemory = 1u << 2, // the last output of the all-pass chain, fed back into it
};

// What the modulation screen draws for a mode (ModEditor.cpp).
enum class Picture
{
    delayTaps, // `count` taps of a delay line moving with the LFO
    comb,      // a comb of notches, `count` teeth across at rest
    levelBars, // one bar per channel, as high as its gain
    panPosition, // a dot between L and R
};

struct ModeTraits
{
    std::string_view name;        // the parameter's choice text
    std::string_view screenTitle; // the modulation screen's heading
    bool mixesDry;                // the output mixes wet and dry by `mix`; else it is the wet signal alone
    bool usesFeedback;
    bool usesStereoOffset; // the right channel's LFO runs `stereo` ahead of the left
    float wetCompensation; // gain of the wet signal in the mix (modes that mix only)
    unsigned memories;     // Memory bits: what the kernel keeps from sample to sample
    Picture picture;
    int pictureCount;              // taps or teeth of the picture (0 where it has none)
    std::string_view demoSettings; // tess-render --demo's settings that show the mode off
};

inline constexpr ModeTraits kModes[] {
    { "Chorus", "CHORUS", true, true, true, 0.85f, delayFeedbackMemory, Picture::delayTaps, 3,
      "depth=60 rate=0.8 mix=50" },
    { "Flanger", "FLANGER", true, true, true, 0.85f, delayFeedbackMemory, Picture::comb, 7,
      "depth=80 rate=0.25 feedback=60 mix=50" },
    { "Phaser", "PHASER", true, true, true, 1.0f, allpassMemory | chainFeedbackMemory, Picture::comb, 3,
      "depth=70 rate=0.5 feedback=50 mix=50" },
    { "Tremolo", "TREMOLO", false, false, true, 0.85f, noMemory, Picture::levelBars, 0,
      "depth=70 sync=Sync note=1/8 wave=Square" },
    { "Auto-Pan", "AUTO-PAN", false, false, false, 0.85f, noMemory, Picture::panPosition, 0, "depth=90 rate=0.5" },
    { "Vibrato", "VIBRATO", false, false, true, 0.85f, noMemory, Picture::delayTaps, 1, "depth=60 rate=5" },
};

inline constexpr int kModeCount = static_cast<int> (std::size (kModes));

// Every memory any mode keeps.
constexpr unsigned allMemories()
{
    unsigned memories = noMemory;
    for (const auto& traits : kModes)
        memories |= traits.memories;
    return memories;
}

// The index the engine runs for a mode value (the nearest integer of the parameter): a
// value outside the table runs the last mode.
constexpr int clampedMode (int mode) { return mode >= 0 && mode < kModeCount ? mode : kModeCount - 1; }

// The traits of a mode index, clamped as the engine clamps it.
constexpr const ModeTraits& modeTraits (int mode) { return kModes[clampedMode (mode)]; }
} // namespace tessdsp
