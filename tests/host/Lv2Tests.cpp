// The built LV2 bundle through lilv, the library that Linux hosts load plug-ins with: the
// factory presets as lv2info and hosts list them and as a host applies them, the values a
// host shows for the parameters' control ports, and the two ways to bypass it. Debian's
// lv2info and our tess-lv2-host run as separate processes, with LV2_PATH set by CTest.

#include "Presets.h"
#include "Shell.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const std::string kUri = TESS_LV2_URI;

using testshell::quoted;

// Runs a command line; returns its standard output, and fails the test on a non-zero exit.
std::string run (const std::string& command)
{
    auto outcome = testshell::run (command + " 2>/dev/null");
    EXPECT_EQ (outcome.status, 0) << command;
    return std::move (outcome.output);
}

// tess-lv2-host on the plug-in, with options and, when given, input and output files.
std::string host (const std::string& options, const std::string& files = {})
{
    return run (std::string (TESS_LV2_HOST) + " " + options + " " + quoted (kUri) + " " + files);
}

std::vector<std::string> lines (const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream (text);
    for (std::string line; std::getline (stream, line);)
        result.push_back (line);
    return result;
}

// The parameter values a host holds in the plug-in's control ports (tess-lv2-host --controls).
std::map<std::string, float> shown (const std::string& output)
{
    std::map<std::string, float> values;
    for (const auto& line : lines (output))
    {
        std::istringstream fields (line);
        std::string id;
        float value = 0.0f;
        if (fields >> id >> value)
            values[id] = value;
    }
    return values;
}

std::map<std::string, float> defaultValues()
{
    std::map<std::string, float> values;
    for (const auto& info : params::kTable)
        values[std::string (info.id)] = info.defaultValue;
    return values;
}

void expectValues (const std::map<std::string, float>& actual, const std::map<std::string, float>& expected, const std::string& what)
{
    EXPECT_EQ (actual.size(), expected.size()) << what << ": the host learns every parameter";
    for (const auto& [id, value] : expected)
    {
        const auto found = actual.find (id);
        if (found == actual.end())
            ADD_FAILURE() << what << ": no value for " << id;
        else
            EXPECT_NEAR (found->second, value, 1.0e-4f) << what << ": " << id;
    }
}

class Lv2Bundle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = fs::temp_directory_path() / ("tess-lv2-test-" + std::to_string (::getpid()));
        fs::create_directories (folder);

        // One second of a chord with a plucked envelope, different in each channel.
        wav::Audio input;
        input.sampleRate = 48000.0;
        input.channels.assign (2, std::vector<float> (48000));
        for (size_t i = 0; i < 48000; ++i)
        {
            const double t = static_cast<double> (i) / 48000.0;
            const double envelope = std::exp (-3.0 * std::fmod (t, 0.5));
            input.channels[0][i] = static_cast<float> (0.3 * envelope * (std::sin (2.0 * M_PI * 220.0 * t) + 0.5 * std::sin (2.0 * M_PI * 330.0 * t)));
            input.channels[1][i] = static_cast<float> (0.3 * envelope * (std::sin (2.0 * M_PI * 277.0 * t) + 0.5 * std::sin (2.0 * M_PI * 440.0 * t)));
        }
        std::string error;
        ASSERT_TRUE (wav::writeFloat (inputFile(), input, error)) << error;
    }

    static void TearDownTestSuite() { fs::remove_all (folder); }

    static std::string inputFile() { return (folder / "in.wav").string(); }

    // Renders the input file with the given options and returns the output.
    static wav::Audio render (const std::string& options, const std::string& name)
    {
        const auto output = (folder / (name + ".wav")).string();
        host (options, quoted (inputFile()) + " " + quoted (output));
        wav::Audio audio;
        std::string error;
        EXPECT_TRUE (wav::read (output, audio, error)) << error;
        return audio;
    }

    static wav::Audio dry()
    {
        wav::Audio audio;
        std::string error;
        EXPECT_TRUE (wav::read (inputFile(), audio, error)) << error;
        return audio;
    }

    // The URI of each factory preset by its label, as lilv lists them.
    static std::map<std::string, std::string> presetUris()
    {
        std::map<std::string, std::string> uris;
        for (const auto& line : lines (host ("--list-presets")))
            if (const auto tab = line.find ('\t'); tab != std::string::npos)
                uris[line.substr (tab + 1)] = line.substr (0, tab);
        return uris;
    }

    static inline fs::path folder;
};
} // namespace

TEST_F (Lv2Bundle, Lv2infoListsTheFactoryPresetsByName)
{
    std::set<std::string> listed;
    bool inPresets = false;
    for (const auto& line : lines (run ("lv2info " + quoted (kUri))))
    {
        if (line.rfind ("\tPresets:", 0) == 0)
            inPresets = true;
        else if (inPresets && line.rfind ("\t         ", 0) == 0)
            listed.insert (line.substr (10));
        else
            inPresets = false;
    }

    std::set<std::string> expected;
    for (const auto& preset : presets::kFactory)
        expected.insert (std::string (preset.name));
    EXPECT_EQ (listed, expected);
}

TEST_F (Lv2Bundle, ApplyingAPresetSetsItsParametersAndChangesTheSound)
{
    const auto uris = presetUris();
    ASSERT_EQ (uris.size(), presets::kFactory.size());
    const auto plain = render ("", "default");

    for (const auto& preset : presets::kFactory)
    {
        const std::string name (preset.name);
        const auto uri = uris.find (name);
        ASSERT_NE (uri, uris.end()) << name;

        // The values the host reads back after applying the preset.
        auto expected = defaultValues();
        const auto values = presets::values (preset);
        for (int i = 0; i < params::count; ++i)
            if (presets::sets (static_cast<params::Index> (i)))
                expected[std::string (params::kTable[static_cast<size_t> (i)].id)] = values[static_cast<size_t> (i)];
        expectValues (shown (host ("--controls --frames 256 --preset " + quoted (uri->second))), expected, name);

        const auto processed = render ("--preset " + quoted (uri->second), name);
        ASSERT_EQ (processed.channels.size(), 2u);
        double difference = 0.0, peak = 0.0;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < processed.channels[c].size(); ++i)
            {
                difference += std::abs (processed.channels[c][i] - plain.channels[c][i]);
                peak = std::max (peak, static_cast<double> (std::abs (processed.channels[c][i])));
            }
        EXPECT_GT (difference / 96000.0, 1.0e-3) << name << " sounds like the default settings";
        EXPECT_LT (peak, 1.0) << name << " clips";
    }
}

TEST_F (Lv2Bundle, HostShowsEveryParameterValue)
{
    // After instantiation: the defaults, from the bundle's description.
    expectValues (shown (host ("--controls --frames 256")), defaultValues(), "after instantiation");

    // After a saved state is restored, as when a session is reopened: the saved values.
    const auto stateFolder = folder / "state";
    host ("--set mode=3 --set depth=80 --set out=-6 --frames 256 --save-state " + quoted (stateFolder.string()));
    auto expected = defaultValues();
    expected["mode"] = 3.0f;
    expected["depth"] = 80.0f;
    expected["out"] = -6.0f;
    const auto stateFile = (stateFolder / "state.ttl").string();
    expectValues (shown (host ("--controls --frames 256 --load-state " + quoted (stateFile))), expected, "after a state restore");
}

TEST_F (Lv2Bundle, PowerButtonAndHostBypassBothPlayTheDrySignal)
{
    const auto input = dry();
    struct Case
    {
        const char* name;
        const char* options;
        bool bypassed;
    };
    const Case cases[] {
        { "the power button, with the host's switch on", "--enabled 1 --set bypass=1 --set mode=1", true },
        { "the host's switch", "--enabled 0 --set mode=1", true },
        { "neither", "--enabled 1 --set mode=1", false },
    };
    for (const auto& c : cases)
    {
        const auto output = render (c.options, "bypass");
        ASSERT_EQ (output.channels.size(), 2u) << c.name;
        bool same = true;
        for (size_t ch = 0; ch < 2; ++ch)
            same = same && output.channels[ch] == input.channels[ch];
        EXPECT_EQ (same, c.bypassed) << c.name;
    }
}
