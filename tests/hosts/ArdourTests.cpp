// The built LV2 and VST3 plug-ins in a real DAW: Debian's Ardour 7, driven headless by its
// Lua interpreter (ardour7-lua, through ardour.lua) and its exporter (ardour7-export), in a
// private home folder that holds only our bundles. Ardour runs on its dummy audio backend,
// so no sound card, JACK or PipeWire is involved.
//
// What a user sees there: the values of the twelve controls after adding the plug-in, after
// reopening a saved session and after loading each factory preset (a load must return
// within seconds), and an export that sounds as tess-render renders, from a process that
// exits cleanly.
//
// Ardour 7.3's exporter itself now and then aborts with a corrupted heap (freeing its
// export channels, PortExportChannel) or hangs waiting for its butler thread, on a busy
// machine about one run in ten, also for a session without any plug-in. So an export that
// fails is tried again, at most three times, and the test counts those retries.

#include "Presets.h"
#include "Processor.h"
#include "Shell.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr auto kArdourLib = "/usr/lib/ardour7";

using testshell::Outcome; // its output: standard output and standard error, interleaved
using testshell::quoted;

// Runs a shell command with a time limit; a command still running after it is killed.
Outcome run (const std::string& command, int seconds)
{
    return testshell::run ("timeout -k 5 " + std::to_string (seconds) + " " + command + " 2>&1");
}

std::vector<std::string> lines (const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream (text);
    for (std::string line; std::getline (stream, line);)
        result.push_back (line);
    return result;
}

struct Format
{
    const char* name;
    // VST3 controls in Ardour hold the normalised value (0 to 1); LV2 ports the plain one.
    bool normalised;
};

// The format's name where a test's parameter is printed (and in the tests' names that ctest
// lists).
void PrintTo (const Format& format, std::ostream* out) { *out << format.name; }

// The values Ardour's controls should hold, by parameter name, for raw parameter values.
std::map<std::string, double> shownValues (const Format& format, const std::array<float, params::count>& raw)
{
    ModulationProcessor processor;
    std::map<std::string, double> values;
    for (size_t i = 0; i < params::kTable.size(); ++i)
    {
        auto* parameter = processor.apvts.getParameter (toJuceString (params::kTable[i].id));
        values[parameter->getName (64).toStdString()] = format.normalised ? parameter->convertTo0to1 (raw[i]) : raw[i];
    }
    return values;
}

std::array<float, params::count> presetValues (const presets::Preset& preset)
{
    auto values = presets::values (preset);
    values[params::bypass] = params::kTable[params::bypass].defaultValue; // presets leave it alone
    return values;
}

// The "VALUE <stage> <name>=<value>" lines of a run, for one stage.
std::map<std::string, double> valuesAt (const std::string& output, const std::string& stage)
{
    std::map<std::string, double> values;
    const std::string prefix = "VALUE " + stage + " ";
    for (const auto& line : lines (output))
    {
        if (line.rfind (prefix, 0) != 0)
            continue;
        const auto rest = line.substr (prefix.size());
        const auto equals = rest.rfind ('=');
        if (equals != std::string::npos)
            values[rest.substr (0, equals)] = std::strtod (rest.c_str() + equals + 1, nullptr);
    }
    return values;
}

void expectShows (const std::map<std::string, double>& shown, const std::map<std::string, double>& expected, const std::string& what)
{
    EXPECT_EQ (shown.size(), expected.size()) << what << ": Ardour shows another set of controls";
    for (const auto& [name, value] : expected)
    {
        const auto found = shown.find (name);
        if (found == shown.end())
            ADD_FAILURE() << what << ": Ardour shows no " << name;
        else
            EXPECT_NEAR (found->second, value, 1.0e-4 * std::max (1.0, std::abs (value))) << what << ": " << name;
    }
}

// The allocator's and the sanitizers' messages for a corrupted heap.
bool reportsHeapDamage (const std::string& output)
{
    static const std::regex damage ("double free|corruption|munmap_chunk|free\\(\\): invalid|malloc\\(\\)|AddressSanitizer|Segmentation fault");
    return std::regex_search (output, damage);
}

class Ardour : public ::testing::TestWithParam<Format>
{
protected:
    static void SetUpTestSuite()
    {
        folder = fs::temp_directory_path() / ("tess-ardour-" + std::to_string (::getpid()));
        fs::remove_all (folder);
        const auto home = folder / "home";
        fs::create_directories (home / ".lv2");
        fs::create_directories (home / ".vst3");
        fs::create_directory_symlink (TESS_LV2_BUNDLE, home / ".lv2" / "Tess Modulation.lv2");
        fs::create_directory_symlink (TESS_VST3_BUNDLE, home / ".vst3" / "Tess Modulation.vst3");
        // The factory preset files where the build's installation puts them.
        const auto presetFolder = home / ".vst3" / "presets" / "Tessavane" / "Tess Modulation";
        fs::create_directories (presetFolder);
        for (const auto& entry : fs::directory_iterator (TESS_VST3_PRESETS_DIR))
            if (entry.path().extension() == ".vstpreset")
                fs::copy_file (entry.path(), presetFolder / entry.path().filename());

        environment = "env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u LV2_PATH HOME=" + quoted (home.string())
                      + " LV2_PATH=" + quoted ((home / ".lv2").string()) + " ";

        // Ardour's interpreter knows VST3 plug-ins only from its scanner's cache.
        const auto scan = run (environment + "LD_LIBRARY_PATH=" + kArdourLib + " " + kArdourLib + "/ardour-vst3-scanner -f -q "
                                   + quoted ((home / ".vst3" / "Tess Modulation.vst3").string()),
                               60);
        ASSERT_EQ (scan.status, 0) << scan.output;
    }

    static void TearDownTestSuite() { fs::remove_all (folder); }

    // One step of ardour.lua; fails the test unless it ends with "DONE".
    static Outcome step (const Format& format, const std::string& step, const fs::path& session, const std::string& settings = {},
                     int seconds = 120)
    {
        auto result = run (environment + "TESS_FORMAT=" + format.name + " TESS_STEP=" + step + " TESS_SESSION=" + quoted (session.string())
                               + " " + settings + " ardour7-lua " + quoted (TESS_ARDOUR_SCRIPT),
                           seconds);
        const auto all = lines (result.output);
        EXPECT_TRUE (result.status == 0 && ! all.empty() && all.back().find ("DONE") != std::string::npos)
            << format.name << " " << step << " did not finish (exit status " << result.status << "); its last lines:\n"
            << (result.output.size() > 3000 ? result.output.substr (result.output.size() - 3000) : result.output);
        return result;
    }

    static fs::path sessionFolder (const Format& format, const std::string& name)
    {
        return folder / (std::string (format.name) + "-" + name);
    }

    static inline fs::path folder;
    static inline std::string environment;
};
} // namespace

TEST_P (Ardour, ShowsTheDefaultsAndTheSavedValuesOfAReopenedSession)
{
    const auto& format = GetParam();
    const auto session = sessionFolder (format, "reopen");

    // Tremolo (index 3) and a depth of 80 %, in the units of the format's controls.
    auto saved = params::defaults();
    saved[params::mode] = 3.0f;
    saved[params::depth] = 80.0f;
    const auto savedShown = shownValues (format, saved);
    const auto created = step (format, "create", session,
                               "TESS_SET_MODE=" + std::to_string (savedShown.at ("Mode")) + " TESS_SET_DEPTH="
                                   + std::to_string (savedShown.at ("Depth")));
    expectShows (valuesAt (created.output, "added"), shownValues (format, params::defaults()), "after adding the plug-in");

    const auto reopened = step (format, "reopen", session);
    expectShows (valuesAt (reopened.output, "reopened"), savedShown, "after reopening the session");
}

TEST_P (Ardour, LoadsEveryFactoryPresetPromptlyAndShowsItsValues)
{
    const auto& format = GetParam();
    const auto result = step (format, "presets", sessionFolder (format, "presets"));

    std::map<std::string, std::string> listed; // label -> user or factory
    std::map<std::string, long> milliseconds;
    for (const auto& line : lines (result.output))
    {
        std::smatch match;
        static const std::regex preset ("^PRESET (.*) (user|factory)$"), loaded ("^LOADED (.*) ([0-9]+)$");
        if (std::regex_match (line, match, preset))
            listed[match[1]] = match[2];
        else if (std::regex_match (line, match, loaded))
            milliseconds[match[1]] = std::stol (match[2]);
    }

    EXPECT_EQ (listed.size(), presets::kFactory.size());
    for (const auto& preset : presets::kFactory)
    {
        const std::string name (preset.name);
        ASSERT_EQ (listed.count (name), 1u) << "Ardour does not list " << name;
        // LV2 presets come from the bundle, where they are the plug-in's own. Ardour takes
        // every VST3 preset file in the user's own preset folder for the user's, whoever put
        // it there; the package installs them where hosts look for a plug-in's own.
        if (std::string (format.name) == "LV2")
        {
            EXPECT_EQ (listed[name], "factory") << name;
        }
        ASSERT_EQ (milliseconds.count (name), 1u) << "loading " << name << " did not return";
        EXPECT_LT (milliseconds[name], 5000) << "loading " << name << " took " << milliseconds[name] << " ms";
        expectShows (valuesAt (result.output, name), shownValues (format, presetValues (preset)), "after loading " + name);
    }
}

TEST_P (Ardour, ExportSoundsAsTessRenderAndExitsCleanlyEveryTime)
{
    const auto& format = GetParam();
    const auto session = sessionFolder (format, "export");

    // At depth 0 the LFO moves nothing, so the export does not depend on where the LFO
    // stood when Ardour started it: the chorus voices, their mix, the tone filter and the
    // output stage must give tess-render's samples.
    auto still = params::defaults();
    still[params::depth] = 0.0f;
    step (format, "record", session, "TESS_SET_DEPTH=" + std::to_string (shownValues (format, still).at ("Depth")));

    fs::path take;
    for (const auto& entry : fs::recursive_directory_iterator (session / "interchange"))
        if (entry.path().extension() == ".wav")
            take = entry.path();
    ASSERT_FALSE (take.empty()) << "Ardour recorded nothing";

    constexpr int kExports = 20, kAttempts = 4;
    int retries = 0;
    for (int i = 0; i < kExports; ++i)
    {
        const auto exported = folder / (std::string (format.name) + "-export-" + std::to_string (i) + ".wav");
        Outcome result;
        for (int attempt = 1; attempt <= kAttempts; ++attempt)
        {
            result = run (environment + "ardour7-export -s 48000 -b float -o " + quoted (exported.string()) + " "
                              + quoted (session.string()) + " session",
                          30);
            if (result.status == 0 && ! reportsHeapDamage (result.output))
                break;
            std::printf ("%s export %d, attempt %d failed (exit status %d): %s\n", format.name, i, attempt, result.status,
                         result.output.substr (result.output.size() > 300 ? result.output.size() - 300 : 0).c_str());
            ++retries;
        }
        ASSERT_EQ (result.status, 0) << "export " << i << " failed " << kAttempts << " times:\n" << result.output;
        ASSERT_FALSE (reportsHeapDamage (result.output)) << "export " << i << ":\n" << result.output;
        if (i > 0)
        {
            fs::remove (exported);
            continue;
        }

        const auto rendered = folder / (std::string (format.name) + "-render.wav");
        const auto render = run (std::string (TESS_RENDER) + " --quiet --set depth=0 " + quoted (take.string()) + " "
                                     + quoted (rendered.string()),
                                 60);
        ASSERT_EQ (render.status, 0) << render.output;

        wav::Audio ardour, ours;
        std::string error;
        ASSERT_TRUE (wav::read (exported.string(), ardour, error)) << error;
        ASSERT_TRUE (wav::read (rendered.string(), ours, error)) << error;
        ASSERT_EQ (ardour.channels.size(), 2u);
        ASSERT_EQ (ours.channels.size(), 2u);

        // Ardour may place the recording a little later or earlier than its first sample:
        // the best alignment within 100 ms, over the second that both hold.
        constexpr long kSpan = 48000, kMaximumShift = 4800;
        const long length = static_cast<long> (std::min (ardour.channels[0].size(), ours.channels[0].size()));
        ASSERT_GT (length, kSpan + 2 * kMaximumShift);
        double best = 1.0e9;
        long bestShift = 0;
        for (long shift = -kMaximumShift; shift <= kMaximumShift; ++shift)
        {
            double worst = 0.0;
            for (long n = kMaximumShift; n < kMaximumShift + kSpan && worst < best; ++n)
                for (size_t c = 0; c < 2; ++c)
                    worst = std::max (worst, static_cast<double> (std::abs (ardour.channels[c][static_cast<size_t> (n + shift)]
                                                                            - ours.channels[c][static_cast<size_t> (n)])));
            if (worst < best)
            {
                best = worst;
                bestShift = shift;
            }
        }
        EXPECT_LT (best, 1.0e-4) << format.name << ": the export differs from tess-render by up to " << best
                                 << " (best at a shift of " << bestShift << " samples)";
    }
    // Ardour's own failures are rare; many would mean that the plug-in causes them.
    EXPECT_LE (retries, 8) << format.name << ": " << retries << " of " << kExports << " exports had to be tried again";
    RecordProperty ("retries", retries);
}

// jalv, the LV2 reference host, prints the values of the plug-in's controls on its console,
// before and after applying a preset. It runs on a JACK server of its own (the dummy
// driver, under a private server name), which the test starts and stops.
TEST (Jalv, ConsolePrintsTheDefaultsAndThenAPresetsValues)
{
    if (std::system ("command -v jalv >/dev/null && command -v jackd >/dev/null") != 0)
        GTEST_SKIP() << "jalv or jackd is not installed";

    const auto folder = fs::temp_directory_path() / ("tess-jalv-" + std::to_string (::getpid()));
    fs::create_directories (folder / "lv2");
    fs::create_directory_symlink (TESS_LV2_BUNDLE, folder / "lv2" / "Tess Modulation.lv2");
    const auto server = "tess-jalv-" + std::to_string (::getpid());

    const pid_t jack = ::fork();
    ASSERT_GE (jack, 0);
    if (jack == 0)
    {
        ::setenv ("JACK_DEFAULT_SERVER", server.c_str(), 1);
        if (const int devNull = ::open ("/dev/null", O_WRONLY); devNull >= 0)
        {
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
        }
        ::execlp ("jackd", "jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256", static_cast<char*> (nullptr));
        ::_exit (127);
    }
    ::usleep (1500000);

    const auto jetIndex = presets::indexOf ("Flanger Jet");
    const auto jetUri = std::string (TESS_LV2_URI) + ":preset" + std::to_string (jetIndex + 1);
    const auto result = run ("sh -c " + quoted ("(printf 'controls\\npresets\\npreset " + jetUri + "\\ncontrols\\n'; sleep 3) | env JACK_DEFAULT_SERVER="
                                                + server + " HOME=" + folder.string() + " LV2_PATH=" + (folder / "lv2").string()
                                                + " jalv " + TESS_LV2_URI),
                             60);
    ::kill (jack, SIGTERM);
    ::waitpid (jack, nullptr, 0);
    fs::remove_all (folder);

    // The console's "SYMBOL = VALUE" lines, in blocks of twelve: the first block is what
    // `controls` printed at the start, the last what it printed after the preset.
    std::vector<std::map<std::string, double>> blocks;
    static const std::regex control ("^(?:> )*([a-z]+) = (-?[0-9.]+)$");
    for (const auto& line : lines (result.output))
    {
        std::smatch match;
        if (! std::regex_match (line, match, control))
            continue;
        if (blocks.empty() || blocks.back().count (match[1]) != 0)
            blocks.emplace_back();
        blocks.back()[match[1]] = std::stod (match[2]);
    }
    ASSERT_GE (blocks.size(), 2u) << "jalv printed no controls (exit status " << result.status << "):\n" << result.output;

    std::map<std::string, double> defaults, jet;
    const auto jetValues = presetValues (presets::kFactory[static_cast<size_t> (jetIndex)]);
    for (size_t i = 0; i < params::kTable.size(); ++i)
    {
        defaults[std::string (params::kTable[i].id)] = params::kTable[i].defaultValue;
        jet[std::string (params::kTable[i].id)] = jetValues[i];
    }
    expectShows (blocks.front(), defaults, "jalv at the start");
    expectShows (blocks.back(), jet, "jalv after the preset Flanger Jet");
}

INSTANTIATE_TEST_SUITE_P (Formats, Ardour, ::testing::Values (Format { "LV2", false }, Format { "VST3", true }),
                          [] (const auto& test) { return std::string (test.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
