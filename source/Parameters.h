#pragma once

// The plug-in's twelve parameters, declared once. The processor's parameter layout,
// the engine's reading of raw values, the offline renderer and the tests all derive
// from this table, so an ID, range or default is never written twice.
//
// Hosts store automation against these IDs and their order: never change them.

#include "dsp/Modes.h"

#include <array>
#include <string_view>

namespace params
{
enum Index
{
    bypass,
    mode,
    rate,
    sync,
    note,
    depth,
    feedback,
    wave,
    stereo,
    tone,
    mix,
    out,
    count
};

inline constexpr int kMaxChoices = 13;

struct Info
{
    std::string_view id;
    std::string_view name;
    // A float parameter has no choices; a choice parameter stores its index as a value.
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.0f;
    float skew = 1.0f;
    float defaultValue = 0.0f;
    std::string_view label;
    int numChoices = 0;
    std::array<std::string_view, kMaxChoices> choices {};

    constexpr bool isChoice() const { return numChoices > 0; }
};

namespace detail
{
template <typename... Texts>
constexpr Info choice (std::string_view id, std::string_view name, int defaultIndex, Texts... texts)
{
    Info info {};
    info.id = id;
    info.name = name;
    info.numChoices = static_cast<int> (sizeof...(texts));
    info.choices = { texts... };
    info.minimum = 0.0f;
    info.maximum = static_cast<float> (info.numChoices - 1);
    info.step = 1.0f;
    info.defaultValue = static_cast<float> (defaultIndex);
    return info;
}

// The `mode` choice: one entry per row of the mode table.
constexpr Info modeChoice()
{
    Info info {};
    info.id = "mode";
    info.name = "Mode";
    info.numChoices = tessdsp::kModeCount;
    for (int i = 0; i < tessdsp::kModeCount; ++i)
        info.choices[static_cast<size_t> (i)] = tessdsp::kModes[static_cast<size_t> (i)].name;
    info.maximum = static_cast<float> (info.numChoices - 1);
    info.step = 1.0f;
    return info;
}

constexpr Info real (std::string_view id, std::string_view name, float minimum, float maximum, float step,
                     float skew, float defaultValue, std::string_view label)
{
    Info info {};
    info.id = id;
    info.name = name;
    info.minimum = minimum;
    info.maximum = maximum;
    info.step = step;
    info.skew = skew;
    info.defaultValue = defaultValue;
    info.label = label;
    return info;
}
} // namespace detail

// 0.27687773 = ln 0.5 / ln (0.98 / 11.98): puts 1 Hz at the middle of the rate knob.
inline constexpr float kRateSkew = 0.27687773f;

inline constexpr std::array<Info, count> kTable {
    detail::choice ("bypass", "Bypass", 0, "Active", "Bypass"),
    detail::modeChoice(),
    detail::real ("rate", "Rate", 0.02f, 12.0f, 0.01f, kRateSkew, 0.8f, "Hz"),
    detail::choice ("sync", "Tempo Sync", 0, "Free", "Sync"),
    detail::choice ("note", "Note", 6, "4/1", "2/1", "1/1", "1/2", "1/2T", "1/4.", "1/4", "1/4T", "1/8.", "1/8",
                    "1/8T", "1/16", "1/32"),
    detail::real ("depth", "Depth", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"),
    detail::real ("feedback", "Feedback", -90.0f, 90.0f, 1.0f, 1.0f, 0.0f, "%"),
    detail::choice ("wave", "Wave", 0, "Sine", "Triangle", "Square", "Ramp"),
    detail::real ("stereo", "Stereo", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"),
    detail::real ("tone", "Tone", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"),
    detail::real ("mix", "Mix", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"),
    detail::real ("out", "Output", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"),
};

static_assert (kTable.size() == 12, "the plug-in exposes exactly twelve parameters");
static_assert (kTable[note].numChoices == 13 && kTable[mode].numChoices == tessdsp::kModeCount);

// Index of a parameter ID in the table, or -1.
constexpr int indexOf (std::string_view id)
{
    for (int i = 0; i < count; ++i)
        if (kTable[static_cast<size_t> (i)].id == id)
            return i;
    return -1;
}

// Raw values (each in its parameter's own range) at their defaults.
constexpr std::array<float, count> defaults()
{
    std::array<float, count> values {};
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t> (i)] = kTable[static_cast<size_t> (i)].defaultValue;
    return values;
}
} // namespace params
