// The build reads the mode names out of the mode table for the texts it writes (the
// plug-in's description, the package, the benchmark); it must read what the code sees.

#include "dsp/Modes.h"

#include <gtest/gtest.h>

#include <string>

TEST (ModeTable, TheBuildReadsEveryModeInOrder)
{
    std::string names;
    for (const auto& mode : tessdsp::kModes)
        names += (names.empty() ? "" : ",") + std::string (mode.name);
    EXPECT_EQ (names, TESS_BUILD_MODE_NAMES);
}
