#pragma once

// How tess-render fails: one line on standard error and an exit status that tells a
// wrong command line (2) from a failure while running (1).

#include <juce_core/juce_core.h>

namespace tessrender
{
inline constexpr int kUsageError = 2;
inline constexpr int kRunError = 1;

struct Failure
{
    int status;
    juce::String message;
};

[[noreturn]] inline void usageError (const juce::String& message) { throw Failure { kUsageError, message }; }
[[noreturn]] inline void runError (const juce::String& message) { throw Failure { kRunError, message }; }
} // namespace tessrender
