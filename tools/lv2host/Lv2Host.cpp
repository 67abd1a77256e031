// A small LV2 host on lilv, the library Linux hosts use: it loads a plug-in by URI, sets
// parameters through their control ports, and runs a WAV file (or a built-in test signal)
// through it in blocks, the way a host would.
//
//   tess-lv2-host [OPTIONS] URI [IN.wav OUT.wav]
//   tess-lv2-host --list-presets URI
//
//   --block N          frames per block (256)
//   --rate HZ          sample rate without an input file (48000)
//   --frames N         run a built-in signal of N frames instead of a file
//   --set ID=VALUE     set the control port with the symbol ID before the first block
//   --preset URI       restore an LV2 preset before the first block
//   --load-state FILE  restore a state saved with --save-state before the first block
//   --save-state DIR   save the plug-in's state into DIR/state.ttl after the run
//   --enabled VALUE    the value of the plug-in's lv2:enabled port (the host's bypass)
//   --controls         print the value of every control input port that is a parameter
//                      (that has no lv2:designation), as the host holds it after the run:
//                      "SYMBOL VALUE"
//
// With --frames no file is written; this is how the benchmarks count the instructions a
// plug-in costs.

#include "WavFile.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct UridTable
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names { "" };

    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        names.emplace_back (uri);
        const auto id = static_cast<LV2_URID> (names.size() - 1);
        ids.emplace (uri, id);
        return id;
    }

    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridTable*> (handle)->map (uri);
    }

    static const char* unmapCallback (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& names = static_cast<UridTable*> (handle)->names;
        return urid < names.size() ? names[urid].c_str() : nullptr;
    }
};

constexpr size_t kSyntheticPeriod = 4096;

struct Setting
{
    std::string id;
    float value;
};

// The command line.
struct Options
{
    int blockSize = 256;
    double sampleRate = 48000.0;
    long syntheticFrames = -1;
    std::vector<Setting> settings;
    std::vector<std::string> positional;
    std::string presetUri, loadStateFile, saveStateDir;
    float enabledValue = std::numeric_limits<float>::quiet_NaN();
    bool listOnly = false, printControls = false;

    bool fromFile() const { return syntheticFrames < 0 && ! listOnly; }
    const std::string& pluginUri() const { return positional[0]; }
};

[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "tess-lv2-host: %s\n", message.c_str());
    std::exit (1);
}

void usage()
{
    std::fprintf (stderr, "usage: tess-lv2-host [--block N] [--rate HZ] [--set ID=VALUE ...] [--preset URI] [--load-state FILE]\n"
                          "                     [--save-state DIR] [--enabled VALUE] [--controls] [--frames N] URI [IN.wav OUT.wav]\n"
                          "       tess-lv2-host --list-presets URI\n");
    std::exit (2);
}

// The values of the plug-in's control input ports, by symbol, for lilv's state calls.
struct ControlPorts
{
    const LilvPlugin* plugin;
    std::vector<float>* values;
    LilvWorld* world;
    LV2_URID floatType;

    float* find (const char* symbol) const
    {
        LilvNode* node = lilv_new_string (world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        return port == nullptr ? nullptr : &(*values)[lilv_port_get_index (plugin, port)];
    }

    static void set (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
    {
        auto& ports = *static_cast<ControlPorts*> (self);
        if (float* target = ports.find (symbol); target != nullptr && size == sizeof (float))
            std::memcpy (target, value, sizeof (float));
    }

    static const void* get (const char* symbol, void* self, uint32_t* size, uint32_t* type)
    {
        auto& ports = *static_cast<ControlPorts*> (self);
        float* value = ports.find (symbol);
        *size = value == nullptr ? 0 : sizeof (float);
        *type = ports.floatType;
        return value;
    }
};

// Prints "URI<tab>LABEL" for every preset of the plug-in.
int listPresets (LilvWorld* world, const LilvPlugin* plugin)
{
    LilvNode* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related (plugin, presetClass);
    LILV_FOREACH (nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get (related, i);
        lilv_world_load_resource (world, preset);
        LilvNodes* labels = lilv_world_find_nodes (world, preset, label, nullptr);
        const LilvNode* first = labels == nullptr ? nullptr : lilv_nodes_get_first (labels);
        std::printf ("%s\t%s\n", lilv_node_as_uri (preset), first == nullptr ? "" : lilv_node_as_string (first));
        lilv_nodes_free (labels);
    }
    lilv_nodes_free (related);
    lilv_node_free (label);
    lilv_node_free (presetClass);
    return 0;
}

// An atom sequence buffer, aligned as LV2 requires.
struct AtomBuffer
{
    explicit AtomBuffer (size_t bytes) : storage ((bytes + 7) / 8 + 1) {}
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
    size_t capacity() const { return storage.size() * 8; }
    std::vector<uint64_t> storage;
};

Options parseOptions (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (arg == "--block")
            options.blockSize = std::atoi (next().c_str());
        else if (arg == "--rate")
            options.sampleRate = std::atof (next().c_str());
        else if (arg == "--frames")
            options.syntheticFrames = std::atol (next().c_str());
        else if (arg == "--preset")
            options.presetUri = next();
        else if (arg == "--load-state")
            options.loadStateFile = next();
        else if (arg == "--save-state")
            options.saveStateDir = next();
        else if (arg == "--enabled")
            options.enabledValue = std::strtof (next().c_str(), nullptr);
        else if (arg == "--controls")
            options.printControls = true;
        else if (arg == "--list-presets")
            options.listOnly = true;
        else if (arg == "--set")
        {
            const auto text = next();
            const auto equals = text.find ('=');
            if (equals == std::string::npos)
                usage();
            options.settings.push_back ({ text.substr (0, equals), std::strtof (text.c_str() + equals + 1, nullptr) });
        }
        else if (! arg.empty() && arg[0] == '-')
            usage();
        else
            options.positional.push_back (arg);
    }

    if (options.positional.size() != (options.fromFile() ? 3u : 1u) || options.blockSize <= 0 || options.sampleRate <= 0.0)
        usage();
    return options;
}

// The input: the file, or one period of the built-in signal at the chosen rate. Two tones,
// one period of 4096 frames that the processing loop repeats, so that making the signal
// costs next to nothing next to the plug-in.
wav::Audio readInput (const Options& options)
{
    wav::Audio input;
    if (options.fromFile())
    {
        std::string error;
        if (! wav::read (options.positional[1], input, error))
            fail (error);
        return input;
    }
    input.sampleRate = options.sampleRate;
    input.channels.assign (2, std::vector<float> (kSyntheticPeriod));
    for (size_t i = 0; i < kSyntheticPeriod; ++i)
    {
        const double t = static_cast<double> (i) / static_cast<double> (kSyntheticPeriod);
        input.channels[0][i] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * 19.0 * t));
        input.channels[1][i] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * 28.0 * t));
    }
    return input;
}

// One instance of the plug-in with everything a host gives it: the features, a buffer
// on every port, and the values of the control ports.
class Instance
{
public:
    Instance (LilvWorld* worldToUse, const LilvPlugin* pluginToRun, int blockSizeToUse, double sampleRate)
        : world (worldToUse), plugin (pluginToRun), blockSize (blockSizeToUse), maxBlock (blockSizeToUse),
          rateAsFloat (static_cast<float> (sampleRate))
    {
        const LV2_URID intType = urids.map (LV2_ATOM__Int);
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock };
        options[2] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxBlock };
        options[3] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rateAsFloat };
        options[4] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            fail ("could not instantiate " + std::string (lilv_node_as_uri (lilv_plugin_get_uri (plugin))));
        connectPorts();
    }

    ~Instance()
    {
        lilv_instance_free (instance);
        for (LilvNode* node : { audioClass, controlClass, atomClass, inputClass })
            lilv_node_free (node);
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // The host's bypass switch: the plug-in's lv2:enabled port.
    void setEnabled (float value)
    {
        LilvNode* enabledDesignation = lilv_new_uri (world, LV2_CORE__enabled);
        const LilvPort* port = lilv_plugin_get_port_by_designation (plugin, inputClass, enabledDesignation);
        lilv_node_free (enabledDesignation);
        if (port == nullptr)
            fail ("the plug-in has no lv2:enabled port");
        controls[lilv_port_get_index (plugin, port)] = value;
    }

    // A preset or a saved state, restored as hosts do before they run the plug-in.
    void restore (LilvState* state, const std::string& what)
    {
        if (state == nullptr)
            fail ("cannot read " + what);
        lilv_state_restore (state, instance, ControlPorts::set, &controlPorts, 0, features);
        lilv_state_free (state);
    }

    void restorePreset (const std::string& uri)
    {
        LilvNode* preset = lilv_new_uri (world, uri.c_str());
        lilv_world_load_resource (world, preset);
        restore (lilv_state_new_from_world (world, &map, preset), "the preset " + uri);
        lilv_node_free (preset);
    }

    void restoreFile (const std::string& file)
    {
        restore (lilv_state_new_from_file (world, &map, nullptr, file.c_str()), file);
    }

    // A parameter, as a host's generic controls set it.
    void set (const Setting& setting)
    {
        float* port = controlPorts.find (setting.id.c_str());
        if (port == nullptr)
            fail ("the plug-in has no control port '" + setting.id + "'");
        *port = setting.value;
    }

    // Runs `frames` frames of the input through the plug-in in blocks. From a file, the
    // output is kept; from the built-in signal (repeated), only a checksum of it.
    void run (const wav::Audio& input, size_t frames, bool keepOutput, wav::Audio& output, double& checksum)
    {
        lilv_instance_activate (instance);
        output.sampleRate = input.sampleRate;
        output.channels.assign (audioOut.size(), std::vector<float> (keepOutput ? frames : 0));
        checksum = 0.0;

        for (size_t start = 0; start < frames; start += static_cast<size_t> (blockSize))
        {
            const auto n = static_cast<uint32_t> (std::min<size_t> (static_cast<size_t> (blockSize), frames - start));
            for (size_t c = 0; c < audioIn.size(); ++c)
            {
                const auto& source = input.channels[std::min (c, input.channels.size() - 1)];
                if (keepOutput)
                    std::memcpy (audioIn[c].data(), source.data() + start, n * sizeof (float));
                else
                {
                    const size_t offset = start % kSyntheticPeriod;
                    const size_t first = std::min<size_t> (n, kSyntheticPeriod - offset);
                    std::memcpy (audioIn[c].data(), source.data() + offset, first * sizeof (float));
                    std::memcpy (audioIn[c].data() + first, source.data(), (n - first) * sizeof (float));
                }
            }
            prepareAtomPorts();
            lilv_instance_run (instance, n);
            for (size_t c = 0; c < audioOut.size(); ++c)
            {
                if (keepOutput)
                    std::memcpy (output.channels[c].data() + start, audioOut[c].data(), n * sizeof (float));
                else
                    checksum += static_cast<double> (audioOut[c][0]);
            }
        }
    }

    void saveState (const std::string& folder)
    {
        LilvState* state = lilv_state_new_from_instance (plugin, instance, &map, nullptr, nullptr, nullptr, folder.c_str(),
                                                         ControlPorts::get, &controlPorts,
                                                         LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        if (state == nullptr || lilv_state_save (world, &map, &unmap, state, nullptr, folder.c_str(), "state.ttl") != 0)
            fail ("cannot save the state into " + folder);
        lilv_state_free (state);
    }

    // "SYMBOL VALUE" for every control input that is a parameter (that has no
    // lv2:designation), as the host holds it.
    void printControls() const
    {
        LilvNode* designation = lilv_new_uri (world, LV2_CORE__designation);
        for (uint32_t p = 0; p < controls.size(); ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
            if (! lilv_port_is_a (plugin, port, controlClass) || ! lilv_port_is_a (plugin, port, inputClass))
                continue;
            LilvNodes* designations = lilv_port_get_value (plugin, port, designation);
            const bool designated = designations != nullptr && lilv_nodes_size (designations) > 0;
            lilv_nodes_free (designations);
            if (! designated)
                std::printf ("%s %.9g\n", lilv_node_as_string (lilv_port_get_symbol (plugin, port)), static_cast<double> (controls[p]));
        }
        lilv_node_free (designation);
    }

    void deactivate() { lilv_instance_deactivate (instance); }

private:
    void connectPorts()
    {
        const uint32_t portCount = lilv_plugin_get_num_ports (plugin);
        controls.assign (portCount, 0.0f);
        std::vector<float> mins (portCount), maxs (portCount), defaults (portCount);
        lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defaults.data());

        // Reserved up front so that no buffer moves after its port is connected.
        audioIn.reserve (portCount);
        audioOut.reserve (portCount);

        for (uint32_t p = 0; p < portCount; ++p)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                auto& list = isInput ? audioIn : audioOut;
                list.emplace_back (static_cast<size_t> (blockSize));
                lilv_instance_connect_port (instance, p, list.back().data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                controls[p] = std::isnan (defaults[p]) ? 0.0f : defaults[p];
                lilv_instance_connect_port (instance, p, &controls[p]);
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                (isInput ? atomInPort : atomOutPort) = static_cast<int> (p);
                lilv_instance_connect_port (instance, p, (isInput ? atomIn : atomOut).sequence());
            }
            else
                fail ("port " + std::to_string (p) + " has a type this host does not know");
        }
        if (audioIn.empty() || audioOut.empty())
            fail ("the plug-in has no audio inputs or outputs");
    }

    void prepareAtomPorts()
    {
        if (atomInPort >= 0)
        {
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.sequence()), atomIn.capacity());
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
            lv2_atom_forge_pop (&forge, &sequenceFrame);
            atomIn.sequence()->atom.type = sequenceType;
        }
        if (atomOutPort >= 0)
        {
            // An output sequence starts as an empty chunk the size of the whole buffer.
            atomOut.sequence()->atom.type = chunkType;
            atomOut.sequence()->atom.size = static_cast<uint32_t> (atomOut.capacity() - sizeof (LV2_Atom));
        }
    }

    LilvWorld* world;
    const LilvPlugin* plugin;
    const int blockSize;

    UridTable urids;
    LV2_URID_Map map { &urids, UridTable::mapCallback };
    LV2_URID_Unmap unmap { &urids, UridTable::unmapCallback };
    const int32_t maxBlock, minBlock = 1;
    const float rateAsFloat;
    const LV2_URID floatType = urids.map (LV2_ATOM__Float);
    LV2_Options_Option options[5] {};
    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);

    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    ControlPorts controlPorts { plugin, &controls, world, floatType };
    std::vector<std::vector<float>> audioIn, audioOut;
    AtomBuffer atomIn { 1 << 16 }, atomOut { 1 << 16 };
    int atomInPort = -1, atomOutPort = -1;

    LV2_Atom_Forge forge = [this]
    {
        LV2_Atom_Forge f;
        lv2_atom_forge_init (&f, &map);
        return f;
    }();
    const LV2_URID sequenceType = urids.map (LV2_ATOM__Sequence), chunkType = urids.map (LV2_ATOM__Chunk);
};
} // namespace

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    const wav::Audio input = readInput (options);
    const size_t frames = options.fromFile() ? (input.channels.empty() ? 0 : input.channels[0].size())
                                             : static_cast<size_t> (options.syntheticFrames);

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uriNode = lilv_new_uri (world, options.pluginUri().c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
        fail ("no LV2 plug-in " + options.pluginUri() + " (is LV2_PATH set?)");
    if (options.listOnly)
    {
        const int status = listPresets (world, plugin);
        lilv_world_free (world);
        return status;
    }

    wav::Audio output;
    double checksum = 0.0;
    {
        Instance instance (world, plugin, options.blockSize, input.sampleRate);
        if (! std::isnan (options.enabledValue))
            instance.setEnabled (options.enabledValue);
        if (! options.presetUri.empty())
            instance.restorePreset (options.presetUri);
        if (! options.loadStateFile.empty())
            instance.restoreFile (options.loadStateFile);
        for (const auto& setting : options.settings)
            instance.set (setting);

        instance.run (input, frames, options.fromFile(), output, checksum);

        if (! options.saveStateDir.empty())
            instance.saveState (options.saveStateDir);
        if (options.printControls)
            instance.printControls();
        instance.deactivate();
    }
    lilv_world_free (world);

    if (options.fromFile())
    {
        std::string error;
        if (! wav::writeFloat (options.positional[2], output, error))
            fail (error);
    }
    else if (! options.printControls)
        std::printf ("processed %zu frames, checksum %.6f\n", frames, checksum);
    return 0;
}
