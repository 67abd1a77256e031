#pragma once

// The plug-in as a CLAP plug-in: one ModulationProcessor behind CLAP's plug-in interface
// and the extensions params, state, audio-ports, latency, gui and timer-support.
//
// Threads. CLAP names two: the host's main thread, which makes every call but processing,
// and the audio thread. The main thread is JUCE's message thread here: the processor, its
// state calls and the editor are made and used on it, and JUCE's pending messages (timer
// callbacks, repaints, the X server's events, asynchronous updates) are dispatched on it
// from a periodic timer that the host's timer-support runs while the editor is open (the
// messages that matter are the editor's). JUCE never runs a thread of its own for
// messages, so no JUCE object is touched by two threads at once, and a host that cannot
// run the timer cannot open the editor.
//
// The audio thread applies the host's parameter changes without locks (the parameter's
// value and the raw value the engine reads are atomics) and marks them; the main thread's
// timer then tells the editor. Changes the user makes in the editor go the other way
// through a lock-free queue, out to the host at the next process() or params.flush().

#include "Processor.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tessclap
{
class EditorWindow;

class Plugin final : private juce::AudioProcessorListener
{
public:
    Plugin (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor);
    ~Plugin() override;

    const clap_plugin_t* clapPlugin() const { return &plugin; }

private:
    // The song position, tempo and play state the host's transport gives for the part of
    // a block being processed.
    class TransportPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        juce::Optional<PositionInfo> position;
    };

    // The last transport the host reported, and the frame of the block it describes.
    struct Transport
    {
        bool known = false;
        uint32_t flags = 0;
        double beats = 0.0; // song position in quarter notes
        double tempo = 0.0;
        uint32_t frame = 0;
    };

    // A change made in the editor, on its way to the host.
    struct EditorChange
    {
        uint16_t type = 0; // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN or _GESTURE_END
        int index = 0;
        double value = 0.0;
    };

    static Plugin& of (const clap_plugin_t* plugin);

    // clap_plugin
    bool init();
    void destroy();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process (const clap_process_t& data);
    const void* extension (const char* id) const;

    // Processing
    void handleEvent (const clap_event_header_t& event);
    void takeTransport (const clap_event_transport_t& reported, uint32_t frame);
    void applyFromHost (clap_id id, double value);
    void copyInput (const clap_process_t& data, const clap_audio_buffer_t& output);
    void processPart (const clap_audio_buffer_t& output, uint32_t start, uint32_t length);
    juce::Optional<juce::AudioPlayHead::PositionInfo> positionAt (uint32_t frame) const;

    // params
    bool parameterInfo (uint32_t index, clap_param_info_t& info) const;
    bool parameterValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* display, uint32_t size) const;
    bool textToValue (clap_id id, const char* display, double& value) const;
    void flush (const clap_input_events_t* in, const clap_output_events_t* out);
    void sendEditorChanges (const clap_output_events_t& out);
    void tellEditorOfHostChanges();

    // state
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // gui and timer-support
    bool hasEditorSupport() const;
    bool createEditor (const char* api, bool floating);
    void destroyEditor();
    void onTimer (clap_id id);
    void dispatchMessages();

    // Editor changes reported by the processor's parameters (main thread).
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void queueEditorChange (uint16_t type, int index, double value);

    // In debug builds, assertions that the host calls on the thread CLAP names.
    void expectMainThread() const;
    void expectAudioThread() const;

    const clap_host_t& host;
    clap_plugin_t plugin;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_thread_check_t* hostThreadCheck = nullptr;

    std::optional<juce::ScopedJuceInitialiser_GUI> juceRuntime; // outlives the processor and the editor
    std::unique_ptr<ModulationProcessor> processor;
    std::array<juce::RangedAudioParameter*, params::count> parameters {};
    std::array<std::atomic<float>*, params::count> rawValues {};

    double sampleRate = 48000.0;
    int maximumBlockSize = 0;
    bool active = false;
    Transport transport;
    TransportPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    // Host changes the editor has not been told of, by parameter.
    std::array<std::atomic<bool>, params::count> changedByHost {};
    // Editor changes the host has not been told of: written on the main thread, read by
    // whichever thread makes the next process() or flush() call.
    static constexpr int kEditorQueueSize = 1024;
    juce::AbstractFifo editorQueue { kEditorQueueSize };
    std::array<EditorChange, kEditorQueueSize> editorChanges {};
    // Set while the processor's parameter reports are not the user's edits (main thread).
    bool tellingEditor = false;
    bool loadingState = false;

    std::optional<clap_id> timerId;
    std::unique_ptr<EditorWindow> editor;

    JUCE_DECLARE_NON_COPYABLE (Plugin)
};
} // namespace tessclap
