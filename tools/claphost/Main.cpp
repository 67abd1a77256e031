// tess-clap-host: loads a CLAP plug-in file and describes it, or runs a WAV file through
// it in blocks, with parameter changes at the frames given, the way a host would.
//
//   tess-clap-host [OPTIONS] PLUGIN.clap [IN.wav OUT.wav]
//
//   --block N                frames per block (512)
//   --change FRAME:NAME=TEXT the parameter (its name, or its id as a number) takes the
//                            value the plug-in reads from TEXT, from FRAME on
//   --bpm X                  the transport's tempo (without it the transport has none)
//   --ppq P                  song position of the first frame, in quarter notes
//   --playing                the transport plays
//
// Without IN.wav and OUT.wav it prints the plug-in's descriptor and its parameters: id,
// name, range, default and its text, and flags.

#include "ClapHost.h"
#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace
{
// Exits through std::exit, which doesn't unwind the stack: when main calls this inside its try
// block, the Host and Module there are not destroyed, so nothing after the call may be relied on
// to run.
[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "tess-clap-host: %s\n", message.c_str());
    std::exit (1);
}

// Exit status 2 marks a bad command line; fail uses 1 for all that goes wrong later.
[[noreturn]] void usage()
{
    std::fprintf (stderr, "usage: tess-clap-host [--block N] [--change FRAME:NAME=TEXT ...] [--bpm X] [--ppq P] [--playing]\n"
                          "                      PLUGIN.clap [IN.wav OUT.wav]\n");
    std::exit (2);
}

// Accepts only text that is a finite number to its last character: "512" passes, while "512x"
// stops at the x and "inf" or "nan" fails the finite test. Empty text needs its own test, since
// strtod would leave end on the terminator as if all had been read.
double number (const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    if (text.empty() || *end != 0 || ! std::isfinite (value))
        usage();
    return value;
}

// The first match in the plug-in's own parameter order wins, with names compared regardless of
// case. An id must be written just as std::to_string prints it, so "07" doesn't find id 7.
clap_id findParameter (const claphost::Host& host, const std::string& name)
{
    for (const auto& info : host.parameterInfos())
        if (strcasecmp (info.name, name.c_str()) == 0 || std::to_string (info.id) == name)
            return info.id;
    fail ("the plug-in has no parameter '" + name + "'");
}

void describe (const claphost::Host& host)
{
    const auto& d = *host.plugin->desc;
    std::printf ("id: %s\nname: %s\nvendor: %s\nversion: %s\ndescription: %s\nfeatures:", d.id, d.name, d.vendor,
                 d.version, d.description);
    // The feature list ends with a null pointer, and a plug-in that gives no list prints none.
    for (const char* const* feature = d.features; feature != nullptr && *feature != nullptr; ++feature)
        std::printf (" %s", *feature);
    std::printf ("\nlatency: %u\n", host.latency != nullptr ? host.latency->get (host.plugin) : 0u);
    for (const bool input : { true, false })
    {
        const uint32_t count = host.audioPorts != nullptr ? host.audioPorts->count (host.plugin, input) : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Zeroed first, because the result of get is not checked.
            clap_audio_port_info_t port {};
            host.audioPorts->get (host.plugin, i, input, &port);
            std::printf ("%s port %u: %s, %u channels\n", input ? "input" : "output", i, port.name, port.channel_count);
        }
    }
    std::printf ("editor: %s\n", host.gui != nullptr ? "x11" : "none");
    for (const auto& info : host.parameterInfos())
    {
        const auto text = host.text (info.id, info.default_value).value_or ("?");
        std::printf ("%10u  %-12s %g to %g, default %g (%s)%s%s\n", info.id, info.name, info.min_value, info.max_value,
                     info.default_value, text.c_str(), (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? ", stepped" : "",
                     (info.flags & CLAP_PARAM_IS_BYPASS) != 0 ? ", bypass" : "");
    }
}
} // namespace

int main (int argc, char** argv)
{
    claphost::RenderSettings settings;
    // Settings stay as text until the plug-in is loaded, since only it can resolve the name and
    // read the value.
    std::vector<std::pair<uint64_t, std::string>> changes;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Each call advances i past the argument it returns, so an option must call it exactly
        // once.
        const auto value = [&] { return i + 1 < argc ? std::string (argv[++i]) : (usage(), std::string()); };
        if (arg == "--block")
        {
            const double block = number (value());
            // Checked while still a double, so that the cast below can't overflow or drop a
            // fraction.
            if (block < 1 || block > 65536 || block != std::floor (block))
                usage();
            settings.blockSize = static_cast<uint32_t> (block);
        }
        else if (arg == "--change")
        {
            const auto change = value();
            const auto colon = change.find (':');
            // The first non-digit must be the first colon: "480:Gain=-6 dB" splits into frame 480
            // and "Gain=-6 dB", and later colons stay in the text.
            if (colon == std::string::npos || colon == 0 || change.find_first_not_of ("0123456789") != colon)
                usage();
            changes.emplace_back (std::stoull (change.substr (0, colon)), change.substr (colon + 1));
        }
        else if (arg == "--bpm")
            settings.bpm = number (value());
        else if (arg == "--ppq")
            settings.ppq = number (value());
        else if (arg == "--playing")
            settings.playing = true;
        else if (! arg.empty() && arg[0] == '-')
            usage();
        else
            positional.push_back (arg);
    }
    if (positional.size() != 1 && positional.size() != 3)
        usage();

    try
    {
        // Must be declared before the Host: destruction runs in reverse, so the plug-in is
        // destroyed before its library is deinitialised and unloaded.
        claphost::Module module (positional[0]);
        claphost::Host host (module.getEntry());
        if (positional.size() == 1)
        {
            describe (host);
            return 0;
        }

        wav::Audio input;
        std::string error;
        if (! wav::read (positional[1], input, error))
            fail (error);
        settings.sampleRate = input.sampleRate;
        for (const auto& [frame, setting] : changes)
        {
            // Splits at the first '=', so the value text may hold more of them.
            const auto equals = setting.find ('=');
            if (equals == std::string::npos || equals == 0)
                usage();
            const auto id = findParameter (host, setting.substr (0, equals));
            const auto typed = host.valueOf (id, setting.substr (equals + 1));
            if (! typed)
                fail ("the plug-in reads no value from '" + setting.substr (equals + 1) + "'");
            // Command-line order is kept here, and render sorts stably by frame, so changes at the
            // same frame reach the plug-in in the order given.
            settings.changes.push_back ({ frame, id, *typed });
        }

        // The block size is the most frames render passes at once; the last block may be shorter,
        // as 1000 frames in blocks of 512 run as 512 and 488.
        if (! host.activate (settings.sampleRate, 1, settings.blockSize) || ! host.startProcessing())
            fail ("the plug-in does not activate");
        wav::Audio output;
        output.sampleRate = input.sampleRate;
        if (! claphost::render (host, input.channels, output.channels, settings))
            fail ("the plug-in reports a processing error");
        if (! wav::writeFloat (positional[2], output, error))
            fail (error);
    }
    catch (const std::exception& e)
    {
        // Unlike the direct calls above, this runs after unwinding, so the Host and Module are
        // already gone.
        fail (e.what());
    }
    return 0;
}
