#pragma once

// A small CLAP host: it loads a plug-in (from a .clap file, or an entry linked into the
// program), offers it the host extensions a Linux host offers (thread-check, params,
// state, gui, timer-support, latency), and drives it as hosts do: activation, blocks of
// audio with parameter and transport events at sample offsets, state through streams
// that move a few bytes per call, and the editor's timer. It records what the plug-in
// asks of the host, for tests to check. No JUCE in it.
//
// The thread that creates a Host is its main thread; a thread inside process() (or
// another call CLAP gives to the audio thread) is an audio thread.

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace claphost
{
// A .clap file, opened and its entry initialised for as long as this lives.
class Module
{
public:
    explicit Module (const std::string& path)
    {
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error (std::string ("cannot load ") + path + ": " + dlerror());
        entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
        if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
        {
            dlclose (handle);
            throw std::runtime_error (path + " has no usable clap_entry");
        }
    }

    ~Module()
    {
        entry->deinit();
        dlclose (handle);
    }

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    const clap_plugin_entry_t& getEntry() const { return *entry; }

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
};

inline const clap_plugin_factory_t& factoryOf (const clap_plugin_entry_t& entry)
{
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr)
        throw std::runtime_error ("the entry has no plug-in factory");
    return *factory;
}

// Input events for one process() or flush() call, in the order of their frames.
class EventList
{
public:
    EventList() { list = { this, &sizeOf, &getAt }; }
    EventList (const EventList&) = delete;
    EventList& operator= (const EventList&) = delete;

    void clear() { events.clear(); }

    void addParameter (uint32_t frame, clap_id id, double value)
    {
        clap_event_param_value_t event {};
        event.header = { sizeof (event), frame, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        event.note_id = -1;
        event.port_index = event.channel = event.key = -1;
        event.value = value;
        add (event.header);
    }

    void addTransport (uint32_t frame, clap_event_transport_t transport)
    {
        transport.header = { sizeof (transport), frame, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        add (transport.header);
    }

    void add (const clap_event_header_t& header)
    {
        Slot slot {};
        std::memcpy (slot.bytes, &header, std::min<size_t> (header.size, sizeof (slot.bytes)));
        const auto later = std::upper_bound (events.begin(), events.end(), header.time,
                                             [] (uint32_t time, const Slot& s) { return time < s.header().time; });
        events.insert (later, slot);
    }

    const clap_input_events_t* get() const { return &list; }
    size_t size() const { return events.size(); }

private:
    struct Slot
    {
        alignas (8) unsigned char bytes[128];
        const clap_event_header_t& header() const { return *reinterpret_cast<const clap_event_header_t*> (bytes); }
    };

    static uint32_t sizeOf (const clap_input_events_t* list)
    {
        return static_cast<uint32_t> (static_cast<const EventList*> (list->ctx)->events.size());
    }

    static const clap_event_header_t* getAt (const clap_input_events_t* list, uint32_t index)
    {
        const auto& events = static_cast<const EventList*> (list->ctx)->events;
        return index < events.size() ? &events[index].header() : nullptr;
    }

    std::vector<Slot> events;
    clap_input_events_t list {};
};

// What the plug-in sent the host about its parameters.
struct ParameterEvent
{
    uint16_t type; // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN or _GESTURE_END
    clap_id id;
    double value;
};

// Events the plug-in pushes; room for many is made beforehand, so that pushing them
// allocates nothing on the audio thread.
class OutputList
{
public:
    OutputList()
    {
        list = { this, &push };
        received.reserve (4096);
    }
    OutputList (const OutputList&) = delete;
    OutputList& operator= (const OutputList&) = delete;

    const clap_output_events_t* get() const { return &list; }
    std::vector<ParameterEvent> received;

private:
    static bool push (const clap_output_events_t* list, const clap_event_header_t* event)
    {
        auto& self = *static_cast<OutputList*> (list->ctx);
        if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID || self.received.size() == self.received.capacity())
            return false;
        if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof (clap_event_param_value_t))
        {
            const auto& value = *reinterpret_cast<const clap_event_param_value_t*> (event);
            self.received.push_back ({ event->type, value.param_id, value.value });
        }
        else if ((event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
                 && event->size >= sizeof (clap_event_param_gesture_t))
            self.received.push_back ({ event->type, reinterpret_cast<const clap_event_param_gesture_t*> (event)->param_id, 0.0 });
        return true;
    }

    clap_output_events_t list {};
};

// A host for one instance of a plug-in.
class Host
{
public:
    // Without timer support the host plays one that cannot run a plug-in's timers.
    explicit Host (const clap_plugin_entry_t& entry, bool offerTimerSupport = true, const char* pluginId = nullptr)
        : offerTimers (offerTimerSupport)
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = "tess-clap-host";
        host.vendor = "Tessavane";
        host.url = "";
        host.version = "1.0";
        host.get_extension = &hostExtension;
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t* h) { self (h).callbackRequested = true; };

        const auto& factory = factoryOf (entry);
        if (pluginId == nullptr)
        {
            if (factory.get_plugin_count (&factory) < 1)
                throw std::runtime_error ("the factory offers no plug-in");
            pluginId = factory.get_plugin_descriptor (&factory, 0)->id;
        }
        plugin = factory.create_plugin (&factory, &host, pluginId);
        if (plugin == nullptr)
            throw std::runtime_error (std::string ("the factory cannot create ") + pluginId);
        if (! plugin->init (plugin))
        {
            plugin->destroy (plugin);
            throw std::runtime_error (std::string ("the plug-in ") + pluginId + " does not initialise");
        }
        params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
        audioPorts = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
        latency = extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
        gui = extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        timerSupport = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    }

    ~Host()
    {
        if (processing)
            stopProcessing();
        if (active)
            deactivate();
        plugin->destroy (plugin);
    }

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
    {
        active = plugin->activate (plugin, sampleRate, minFrames, maxFrames);
        return active;
    }

    void deactivate()
    {
        plugin->deactivate (plugin);
        active = false;
    }

    bool startProcessing()
    {
        const AudioThread audio;
        processing = plugin->start_processing (plugin);
        return processing;
    }

    void stopProcessing()
    {
        const AudioThread audio;
        plugin->stop_processing (plugin);
        processing = false;
    }

    void reset()
    {
        const AudioThread audio;
        plugin->reset (plugin);
    }

    // One block, processed in place in the two channels (or out of place when input is
    // given). The output events land in outputEvents.
    clap_process_status process (float* left, float* right, uint32_t frames, const EventList& events,
                                 const clap_event_transport_t* transport = nullptr, const float* const* input = nullptr,
                                 uint32_t inputChannels = 2)
    {
        float* outputChannels[2] { left, right };
        float* inputPointers[2] { input != nullptr ? const_cast<float*> (input[0]) : left,
                                  input != nullptr ? const_cast<float*> (input[inputChannels > 1 ? 1 : 0]) : right };
        clap_audio_buffer_t in {};
        in.data32 = inputPointers;
        in.channel_count = inputChannels;
        clap_audio_buffer_t out {};
        out.data32 = outputChannels;
        out.channel_count = 2;

        clap_process_t data {};
        data.steady_time = steadyTime;
        data.frames_count = frames;
        data.transport = transport;
        data.audio_inputs = &in;
        data.audio_outputs = &out;
        data.audio_inputs_count = 1;
        data.audio_outputs_count = 1;
        data.in_events = events.get();
        data.out_events = outputEvents.get();

        const AudioThread audio;
        steadyTime += frames;
        return plugin->process (plugin, &data);
    }

    // params.flush, on the audio thread while active and the main thread otherwise.
    void flush (const EventList& events)
    {
        if (active)
        {
            const AudioThread audio;
            params->flush (plugin, events.get(), outputEvents.get());
        }
        else
            params->flush (plugin, events.get(), outputEvents.get());
    }

    double value (clap_id id) const
    {
        double result = std::nan ("");
        params->get_value (plugin, id, &result);
        return result;
    }

    std::optional<std::string> text (clap_id id, double value) const
    {
        char display[256];
        if (! params->value_to_text (plugin, id, value, display, sizeof (display)))
            return std::nullopt;
        return std::string (display);
    }

    std::optional<double> valueOf (clap_id id, const std::string& text) const
    {
        double result = 0.0;
        if (! params->text_to_value (plugin, id, text.c_str(), &result))
            return std::nullopt;
        return result;
    }

    std::vector<clap_param_info_t> parameterInfos() const
    {
        std::vector<clap_param_info_t> infos (params->count (plugin));
        for (uint32_t i = 0; i < infos.size(); ++i)
            if (! params->get_info (plugin, i, &infos[i]))
                throw std::runtime_error ("params.get_info fails for index " + std::to_string (i));
        return infos;
    }

    // The state through a stream that takes at most bytesPerCall bytes per write; nothing
    // when the plug-in reports failure.
    std::optional<std::vector<uint8_t>> saveState (size_t bytesPerCall) const
    {
        Stream stream;
        stream.bytesPerCall = bytesPerCall;
        clap_ostream_t out { &stream, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
        {
            auto& st = *static_cast<Stream*> (s->ctx);
            const auto n = std::min<uint64_t> (size, st.bytesPerCall);
            st.bytes.insert (st.bytes.end(), static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + n);
            return static_cast<int64_t> (n);
        } };
        if (! state->save (plugin, &out))
            return std::nullopt;
        return stream.bytes;
    }

    // Loads bytes through a stream that hands over at most bytesPerCall bytes per read
    // (and fails with a read error at failAt, when given).
    bool loadState (const std::vector<uint8_t>& bytes, size_t bytesPerCall, std::optional<size_t> failAt = {})
    {
        Stream stream;
        stream.bytes = bytes;
        stream.bytesPerCall = bytesPerCall;
        stream.failAt = failAt;
        clap_istream_t in { &stream, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t
        {
            auto& st = *static_cast<Stream*> (s->ctx);
            if (st.failAt && st.position >= *st.failAt)
                return -1;
            const auto n = std::min<uint64_t> ({ size, st.bytesPerCall, st.bytes.size() - st.position });
            if (n > 0)
                std::memcpy (data, st.bytes.data() + st.position, n);
            st.position += n;
            st.bytesRead += n;
            return static_cast<int64_t> (n);
        } };
        const bool loaded = state->load (plugin, &in);
        lastBytesRead = stream.bytesRead;
        return loaded;
    }

    // Calls every timer the plug-in registered once.
    void runTimers()
    {
        for (const auto& [id, period] : timers)
            timerSupport->on_timer (plugin, id);
    }

    // What the host answers to is_main_thread and is_audio_thread.
    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }
    static bool onAudioThread() { return audioThreadDepth() > 0; }

    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;

    // What the plug-in asked of the host.
    std::vector<uint32_t> rescans;
    int flushRequests = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::map<clap_id, uint32_t> timers; // by id, the period in ms
    int dirtyMarks = 0;
    bool callbackRequested = false;
    size_t lastBytesRead = 0;
    int wrongThreadCalls = 0; // host functions that CLAP restricts to the main thread, called elsewhere

    OutputList outputEvents;

private:
    struct Stream
    {
        std::vector<uint8_t> bytes;
        size_t position = 0;
        size_t bytesPerCall = 1;
        std::optional<size_t> failAt;
        size_t bytesRead = 0;
    };

    // Marks the calling thread as the audio thread while it makes a call CLAP gives to it.
    struct AudioThread
    {
        AudioThread() { ++audioThreadDepth(); }
        ~AudioThread() { --audioThreadDepth(); }
    };

    static int& audioThreadDepth()
    {
        thread_local int depth = 0;
        return depth;
    }

    static Host& self (const clap_host_t* h) { return *static_cast<Host*> (h->host_data); }

    void expectMainThread()
    {
        if (! onMainThread())
            ++wrongThreadCalls;
    }

    static const void* hostExtension (const clap_host_t* h, const char* extensionId)
    {
        static const clap_host_thread_check_t threadCheck {
            [] (const clap_host_t* hh) { return self (hh).onMainThread(); },
            [] (const clap_host_t*) { return onAudioThread(); },
        };
        static const clap_host_params_t params {
            [] (const clap_host_t* hh, clap_param_rescan_flags flags)
            {
                self (hh).expectMainThread();
                self (hh).rescans.push_back (flags);
            },
            [] (const clap_host_t* hh, clap_id, clap_param_clear_flags) { self (hh).expectMainThread(); },
            [] (const clap_host_t* hh)
            {
                if (onAudioThread())
                    ++self (hh).wrongThreadCalls;
                ++self (hh).flushRequests;
            },
        };
        static const clap_host_state_t state {
            [] (const clap_host_t* hh)
            {
                self (hh).expectMainThread();
                ++self (hh).dirtyMarks;
            },
        };
        static const clap_host_latency_t latency {
            [] (const clap_host_t* hh) { self (hh).expectMainThread(); },
        };
        static const clap_host_gui_t gui {
            [] (const clap_host_t*) {},
            [] (const clap_host_t* hh, uint32_t width, uint32_t height)
            {
                self (hh).resizeRequests.emplace_back (width, height);
                return true;
            },
            [] (const clap_host_t*) { return false; },
            [] (const clap_host_t*) { return false; },
            [] (const clap_host_t*, bool) {},
        };
        static const clap_host_timer_support_t timers {
            [] (const clap_host_t* hh, uint32_t period, clap_id* id)
            {
                auto& owner = self (hh);
                owner.expectMainThread();
                *id = owner.nextTimerId++;
                owner.timers[*id] = period;
                return true;
            },
            [] (const clap_host_t* hh, clap_id id)
            {
                auto& owner = self (hh);
                owner.expectMainThread();
                return owner.timers.erase (id) > 0;
            },
        };

        const auto is = [extensionId] (const char* name) { return std::strcmp (extensionId, name) == 0; };
        if (is (CLAP_EXT_THREAD_CHECK))
            return &threadCheck;
        if (is (CLAP_EXT_PARAMS))
            return &params;
        if (is (CLAP_EXT_STATE))
            return &state;
        if (is (CLAP_EXT_LATENCY))
            return &latency;
        if (is (CLAP_EXT_GUI))
            return &gui;
        if (is (CLAP_EXT_TIMER_SUPPORT))
            return self (h).offerTimers ? &timers : nullptr;
        return nullptr;
    }

    const bool offerTimers;
    clap_host_t host {};
    std::thread::id mainThread = std::this_thread::get_id();
    bool active = false;
    bool processing = false;
    int64_t steadyTime = 0;
    clap_id nextTimerId = 1;
};

// A parameter change at a frame of the audio.
struct Change
{
    uint64_t frame;
    clap_id id;
    double value;
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    uint32_t blockSize = 512;
    std::optional<double> bpm; // the transport reports a tempo only when there is one
    double ppq = 0.0;          // the song position at the first frame, in quarter notes
    bool playing = false;
    std::vector<Change> changes;
};

// The transport at a frame of a render: the song position moves on while playing, as
// tess-render's play head moves it.
inline clap_event_transport_t transportAt (const RenderSettings& settings, double ppq)
{
    clap_event_transport_t transport {};
    transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = static_cast<uint32_t> (CLAP_TRANSPORT_HAS_BEATS_TIMELINE);
    if (settings.playing)
        transport.flags |= CLAP_TRANSPORT_IS_PLAYING;
    if (settings.bpm)
        transport.flags |= CLAP_TRANSPORT_HAS_TEMPO;
    transport.song_pos_beats = static_cast<clap_beattime> (std::llround (ppq * static_cast<double> (CLAP_BEATTIME_FACTOR)));
    transport.tempo = settings.bpm.value_or (120.0);
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}

// Runs stereo audio through an activated, processing plug-in in blocks of the block
// size; each change goes into the block that holds its frame, at its offset there. Returns
// false when the plug-in reports an error.
inline bool render (Host& host, const std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output,
                    const RenderSettings& settings)
{
    const size_t length = input.empty() ? 0 : input[0].size();
    output.assign (2, std::vector<float> (length));
    for (size_t c = 0; c < 2; ++c)
        std::copy_n (input[std::min (c, input.size() - 1)].begin(), length, output[c].begin());

    auto changes = settings.changes;
    std::stable_sort (changes.begin(), changes.end(), [] (const Change& a, const Change& b) { return a.frame < b.frame; });
    auto next = changes.begin();
    EventList events;
    double ppq = settings.ppq;
    for (size_t start = 0; start < length; start += settings.blockSize)
    {
        const auto frames = static_cast<uint32_t> (std::min<size_t> (settings.blockSize, length - start));
        events.clear();
        for (; next != changes.end() && next->frame < start + frames; ++next)
            events.addParameter (static_cast<uint32_t> (next->frame > start ? next->frame - start : 0), next->id, next->value);
        const auto transport = transportAt (settings, ppq);
        if (host.process (output[0].data() + start, output[1].data() + start, frames, events, &transport) == CLAP_PROCESS_ERROR)
            return false;
        if (settings.playing)
            ppq += frames / settings.sampleRate * settings.bpm.value_or (120.0) / 60.0;
    }
    return true;
}
} // namespace claphost
