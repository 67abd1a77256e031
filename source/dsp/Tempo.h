#pragma once

#include <algorithm>
#include <array>

namespace tessdsp
{
// Length of one LFO cycle in quarter-note beats for each `note` index.
inline constexpr std::array<double, 13> kNoteBeats { 16.0, 8.0, 4.0, 2.0, 4.0 / 3.0, 1.5, 1.0,
                                                     2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 0.125 };

inline double noteBeats (int index)
{
    return kNoteBeats[static_cast<size_t> (std::clamp (index, 0, 12))];
}

// The LFO rate in hertz. With tempo sync the host tempo is clamped to 20..400 BPM
// (below 20 it counts as 20, i.e. 1/3 beat per second).
inline double lfoRateHz (bool synced, float rateHz, int noteIndex, float hostBpm)
{
    if (! synced)
        return static_cast<double> (rateHz);

    const double tempo = static_cast<double> (hostBpm);
    const double beatsPerSecond = tempo < 20.0 ? 1.0 / 3.0 : std::min (tempo, 400.0) / 60.0;
    return beatsPerSecond / noteBeats (noteIndex);
}
} // namespace tessdsp
