// Command lines for the tests that drive our tools and other programs as processes.
#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace testshell
{
// TEXT as one word of a POSIX shell's command line, whatever it holds.
inline std::string quoted (const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return result + "'";
}

struct Outcome
{
    int status = -1; // the exit status; -1 when the shell could not run or was killed
    std::string output;
};

// Runs a command line through the shell and collects what it writes to standard output.
inline Outcome run (const std::string& commandLine)
{
    Outcome result;
    FILE* pipe = popen (commandLine.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char chunk[4096];
    for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), pipe)) > 0;)
        result.output.append (chunk, n);
    const int status = pclose (pipe);
    result.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return result;
}
} // namespace testshell
