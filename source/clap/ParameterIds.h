#pragma once

// The CLAP ids of the twelve parameters. Hosts store automation and mappings against
// these numbers, so they must never change: each is derived once from the parameter's
// string ID with the hash that JUCE's VST3 and Audio Unit clients use for their own
// parameter numbers (h = 31 h + character, masked to 31 bits), so that a parameter has
// the same number in every format. The tests pin the twelve values.

#include "Parameters.h"

#include <clap/id.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace tessclap
{
constexpr clap_id parameterIdOf (std::string_view id)
{
    uint32_t hash = 0;
    for (const char c : id)
        hash = 31u * hash + static_cast<uint32_t> (static_cast<unsigned char> (c));
    return hash & 0x7fffffffu;
}

inline constexpr std::array<clap_id, params::count> kParameterIds = []
{
    std::array<clap_id, params::count> ids {};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterIdOf (params::kTable[i].id);
    return ids;
}();

// The index in params::kTable of the parameter with a CLAP id, or -1.
constexpr int indexOfParameterId (clap_id id)
{
    for (size_t i = 0; i < kParameterIds.size(); ++i)
        if (kParameterIds[i] == id)
            return static_cast<int> (i);
    return -1;
}

constexpr bool idsAreDistinct()
{
    for (size_t i = 0; i < kParameterIds.size(); ++i)
        for (size_t j = i + 1; j < kParameterIds.size(); ++j)
            if (kParameterIds[i] == kParameterIds[j])
                return false;
    return true;
}
static_assert (idsAreDistinct(), "two parameters would share a CLAP id");
} // namespace tessclap
