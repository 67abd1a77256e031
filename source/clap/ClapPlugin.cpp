#include "ClapPlugin.h"

#include "EditorWindow.h"
#include "ParameterIds.h"
#include "ParameterText.h"
#include "StateStreams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce::detail
{
// JUCE's own dispatch of whatever its message loop has pending (juce_Messaging_linux.cpp),
// which JUCE's plug-in clients for hosts that drive the loop call the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace tessclap
{
namespace
{
// JUCE's timers run at up to 40 Hz in the editor; the host's timer dispatches their
// callbacks, so it runs faster than that. Hosts may run it slower.
constexpr uint32_t kTimerPeriodMs = 10;

// Each tick dispatches at most this many rounds of messages, so that a burst of them
// cannot hold up the host's main thread; what is left waits for the next tick.
constexpr int kMaxDispatchRoundsPerTick = 64;

template <typename Extension>
const Extension* hostExtension (const clap_host_t& host, const char* id)
{
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

// The shortest decimal number that reads back as the float, as a double: a range's end
// of 0.02f is reported as 0.02, not as 0.0199999995529651641845703125.
double asDecimal (float value)
{
    char text[32];
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, static_cast<double> (value));
        const double decimal = std::strtod (text, nullptr);
        if (static_cast<float> (decimal) == value)
            return decimal;
    }
    return static_cast<double> (value);
}

void copyText (const juce::String& text, char* destination, size_t size)
{
    if (size == 0)
        return;
    // Cut at a character's boundary, always terminated.
    text.copyToUTF8 (destination, size);
}
} // namespace

Plugin::Plugin (const clap_host_t& clapHost, const clap_plugin_descriptor_t& descriptor) : host (clapHost)
{
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p) { return of (p).init(); };
    plugin.destroy = [] (const clap_plugin_t* p) { of (p).destroy(); };
    plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    { return of (p).activate (rate, minFrames, maxFrames); };
    plugin.deactivate = [] (const clap_plugin_t* p) { of (p).deactivate(); };
    plugin.start_processing = [] (const clap_plugin_t* p)
    {
        of (p).expectAudioThread();
        return true;
    };
    plugin.stop_processing = [] (const clap_plugin_t* p) { of (p).expectAudioThread(); };
    plugin.reset = [] (const clap_plugin_t* p) { of (p).reset(); };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* data)
    { return data != nullptr ? of (p).process (*data) : CLAP_PROCESS_ERROR; };
    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return of (p).extension (id); };
    plugin.on_main_thread = [] (const clap_plugin_t* p) { of (p).expectMainThread(); };
}

Plugin::~Plugin() = default;

Plugin& Plugin::of (const clap_plugin_t* p) { return *static_cast<Plugin*> (p->plugin_data); }

void Plugin::expectMainThread() const
{
#if JUCE_DEBUG
    jassert (hostThreadCheck == nullptr || hostThreadCheck->is_main_thread (&host));
#endif
}

void Plugin::expectAudioThread() const
{
#if JUCE_DEBUG
    jassert (hostThreadCheck == nullptr || hostThreadCheck->is_audio_thread (&host));
#endif
}

//==============================================================================
// Life cycle

bool Plugin::init()
{
    hostThreadCheck = hostExtension<clap_host_thread_check_t> (host, CLAP_EXT_THREAD_CHECK);
    expectMainThread();
    hostParams = hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostGui = hostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI);
    hostTimers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);

    juceRuntime.emplace();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // Created as every format creates it, so that its editor is the one hosts receive.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    processor.reset (dynamic_cast<ModulationProcessor*> (created.get()));
    if (processor == nullptr)
        return false;
    created.release();

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto id = toJuceString (params::kTable[i].id);
        parameters[i] = processor->apvts.getParameter (id);
        rawValues[i] = processor->apvts.getRawParameterValue (id);
    }
    processor->addListener (this);
    return true;
}

void Plugin::destroy()
{
    expectMainThread();
    destroyEditor();
    if (processor != nullptr)
    {
        if (active)
            processor->releaseResources();
        processor->removeListener (this);
        processor.reset();
    }
    juceRuntime.reset();
    delete this;
}

bool Plugin::activate (double rate, uint32_t, uint32_t maxFrames)
{
    expectMainThread();
    if (! (rate > 0.0 && std::isfinite (rate)) || active)
        return false;
    sampleRate = rate;
    maximumBlockSize = static_cast<int> (std::min<uint32_t> (maxFrames, INT_MAX));
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (sampleRate, maximumBlockSize);
    active = true;
    return true;
}

void Plugin::deactivate()
{
    expectMainThread();
    if (! active)
        return;
    processor->releaseResources();
    active = false;
}

void Plugin::reset()
{
    expectAudioThread();
    // The engine's preparation clears its delay lines, filters and LFO and allocates
    // nothing, so it serves as the reset.
    processor->prepareToPlay (sampleRate, maximumBlockSize);
}

//==============================================================================
// Processing

clap_process_status Plugin::process (const clap_process_t& data)
{
    expectAudioThread();
    if (data.out_events != nullptr)
        sendEditorChanges (*data.out_events);

    const uint32_t frames = data.frames_count;
    const auto* output = data.audio_outputs_count > 0 && data.audio_outputs != nullptr ? &data.audio_outputs[0] : nullptr;
    const bool canWrite = output != nullptr && output->channel_count >= 2 && output->data32 != nullptr
                          && output->data32[0] != nullptr && output->data32[1] != nullptr;
    if (canWrite)
        copyInput (data, *output);

    transport = {};
    if (data.transport != nullptr)
        takeTransport (*data.transport, 0);

    // The block is split at every event: each part is processed with the parameters and
    // the transport that hold from its first frame, so a change lands on its sample.
    const auto* events = data.in_events;
    const uint32_t numEvents = events != nullptr && events->size != nullptr ? events->size (events) : 0;
    uint32_t next = 0;
    for (uint32_t start = 0;;)
    {
        uint32_t end = frames;
        for (; next < numEvents; ++next)
        {
            const auto* event = events->get (events, next);
            if (event == nullptr)
                continue;
            // Events past the block's end (which no host should send) are applied after it.
            if (event->time > start && start < frames)
            {
                end = std::min (event->time, frames);
                break;
            }
            handleEvent (*event);
        }
        if (start >= frames)
            break;
        if (canWrite)
            processPart (*output, start, end - start);
        start = end;
    }

    if (! canWrite && frames > 0)
        return CLAP_PROCESS_ERROR;
    return CLAP_PROCESS_CONTINUE;
}

void Plugin::copyInput (const clap_process_t& data, const clap_audio_buffer_t& output)
{
    // The processor works in place on the output. A one-channel input (which the ports do
    // not offer, but a host may hand over) feeds both channels, as the mono layout does.
    const auto* input = data.audio_inputs_count > 0 && data.audio_inputs != nullptr ? &data.audio_inputs[0] : nullptr;
    const bool readable = input != nullptr && input->data32 != nullptr && input->channel_count > 0;
    for (uint32_t c = 0; c < 2; ++c)
    {
        const float* from = readable ? input->data32[std::min (c, input->channel_count - 1)] : nullptr;
        float* to = output.data32[c];
        if (from == nullptr)
            std::fill (to, to + data.frames_count, 0.0f);
        else if (from != to)
            std::memmove (to, from, sizeof (float) * data.frames_count);
    }
}

void Plugin::processPart (const clap_audio_buffer_t& output, uint32_t start, uint32_t length)
{
    if (length == 0)
        return;
    float* const channels[2] { output.data32[0] + start, output.data32[1] + start };
    buffer.setDataToReferTo (channels, 2, static_cast<int> (length));
    playHead.position = positionAt (start);
    processor->processBlock (buffer, midi);
}

void Plugin::handleEvent (const clap_event_header_t& event)
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof (clap_event_param_value_t))
    {
        const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
        applyFromHost (change.param_id, change.value);
    }
    else if (event.type == CLAP_EVENT_TRANSPORT && event.size >= sizeof (clap_event_transport_t))
    {
        takeTransport (reinterpret_cast<const clap_event_transport_t&> (event), event.time);
    }
}

void Plugin::takeTransport (const clap_event_transport_t& reported, uint32_t frame)
{
    transport.known = true;
    transport.flags = reported.flags;
    transport.beats = static_cast<double> (reported.song_pos_beats) / static_cast<double> (CLAP_BEATTIME_FACTOR);
    transport.tempo = reported.tempo;
    transport.frame = frame;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Plugin::positionAt (uint32_t frame) const
{
    if (! transport.known)
        return {};

    juce::AudioPlayHead::PositionInfo info;
    const bool hasTempo = (transport.flags & CLAP_TRANSPORT_HAS_TEMPO) != 0;
    const bool playing = (transport.flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    if (hasTempo)
        info.setBpm (transport.tempo);
    if ((transport.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        // The host reports the position at the transport's frame; a playing song moves
        // on from there at the tempo.
        double beats = transport.beats;
        if (playing && hasTempo && frame > transport.frame)
            beats += static_cast<double> (frame - transport.frame) / sampleRate * transport.tempo / 60.0;
        info.setPpqPosition (beats);
    }
    info.setIsPlaying (playing);
    return info;
}

void Plugin::applyFromHost (clap_id id, double value)
{
    const int index = indexOfParameterId (id);
    if (index < 0 || ! std::isfinite (value))
        return;

    const auto i = static_cast<size_t> (index);
    const auto& info = params::kTable[i];
    auto plain = std::clamp (value, static_cast<double> (info.minimum), static_cast<double> (info.maximum));
    if (info.isChoice())
        plain = std::trunc (plain); // CLAP's rule for stepped values

    // Lock-free: the parameter's value and the raw value the engine reads are atomics,
    // the latter set as the value tree's own listener would set it. The editor hears of
    // the change on the main thread (tellEditorOfHostChanges).
    auto& parameter = *parameters[i];
    parameter.setValue (parameter.convertTo0to1 (static_cast<float> (plain)));
    rawValues[i]->store (parameter.convertFrom0to1 (parameter.getValue()));
    changedByHost[i].store (true, std::memory_order_release);
}

//==============================================================================
// Parameters

bool Plugin::parameterInfo (uint32_t index, clap_param_info_t& info) const
{
    expectMainThread();
    if (index >= params::count)
        return false;

    const auto& parameter = params::kTable[index];
    info = {};
    info.id = kParameterIds[index];
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (parameter.isChoice())
        info.flags |= CLAP_PARAM_IS_STEPPED;
    if (index == params::bypass)
        info.flags |= CLAP_PARAM_IS_BYPASS;
    info.cookie = nullptr;
    copyText (toJuceString (parameter.name), info.name, sizeof (info.name));
    info.module[0] = 0;
    info.min_value = asDecimal (parameter.minimum);
    info.max_value = asDecimal (parameter.maximum);
    info.default_value = asDecimal (parameter.defaultValue);
    return true;
}

bool Plugin::parameterValue (clap_id id, double& value) const
{
    expectMainThread();
    const int index = indexOfParameterId (id);
    if (index < 0)
        return false;
    value = asDecimal (rawValues[static_cast<size_t> (index)]->load());
    return true;
}

bool Plugin::valueToText (clap_id id, double value, char* display, uint32_t size) const
{
    expectMainThread();
    const int index = indexOfParameterId (id);
    if (index < 0 || display == nullptr || size == 0 || ! std::isfinite (value))
        return false;

    // The text JUCE's parameter shows (the value to the step's decimals, or the choice),
    // and the unit, which CLAP has no field of its own for.
    const auto& info = params::kTable[static_cast<size_t> (index)];
    const auto& parameter = *parameters[static_cast<size_t> (index)];
    auto plain = std::clamp (value, static_cast<double> (info.minimum), static_cast<double> (info.maximum));
    if (info.isChoice())
        plain = std::trunc (plain);
    auto text = parameter.getText (parameter.convertTo0to1 (static_cast<float> (plain)), 0);
    if (! info.label.empty())
        text << " " << toJuceString (info.label);
    copyText (text, display, size);
    return true;
}

bool Plugin::textToValue (clap_id id, const char* display, double& value) const
{
    expectMainThread();
    const int index = indexOfParameterId (id);
    if (index < 0 || display == nullptr)
        return false;

    // JUCE's strings read past the end of malformed UTF-8.
    const auto length = std::strlen (display);
    if (length > INT_MAX || ! juce::CharPointer_UTF8::isValidString (display, static_cast<int> (length)))
        return false;

    const auto& parameter = *parameters[static_cast<size_t> (index)];
    const auto typed = valueForText (parameter, juce::String::fromUTF8 (display, static_cast<int> (length)));
    if (! typed)
        return false;
    // The value the parameter takes: on a step of its range.
    value = parameter.convertFrom0to1 (parameter.convertTo0to1 (*typed));
    return true;
}

void Plugin::flush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (active)
        expectAudioThread();
    else
        expectMainThread();

    const uint32_t numEvents = in != nullptr && in->size != nullptr ? in->size (in) : 0;
    for (uint32_t i = 0; i < numEvents; ++i)
        if (const auto* event = in->get (in, i))
            if (event->type != CLAP_EVENT_TRANSPORT)
                handleEvent (*event);
    if (out != nullptr)
        sendEditorChanges (*out);
    if (! active)
        tellEditorOfHostChanges(); // on the main thread already
}

void Plugin::sendEditorChanges (const clap_output_events_t& out)
{
    const auto pending = editorQueue.read (editorQueue.getNumReady());
    const auto send = [this, &out] (int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            const auto& change = editorChanges[static_cast<size_t> (i)];
            const auto id = kParameterIds[static_cast<size_t> (change.index)];
            if (change.type == CLAP_EVENT_PARAM_VALUE)
            {
                clap_event_param_value_t event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                event.param_id = id;
                event.cookie = nullptr;
                event.note_id = -1;
                event.port_index = event.channel = event.key = -1;
                event.value = change.value;
                out.try_push (&out, &event.header);
            }
            else
            {
                clap_event_param_gesture_t event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, change.type, 0 };
                event.param_id = id;
                out.try_push (&out, &event.header);
            }
        }
    };
    send (pending.startIndex1, pending.blockSize1);
    send (pending.startIndex2, pending.blockSize2);
}

void Plugin::tellEditorOfHostChanges()
{
    // The parameter's listeners (the editor's attachments among them) hear of the value
    // the host set; the listener below knows these reports are not the user's.
    const juce::ScopedValueSetter<bool> reporting (tellingEditor, true);
    for (size_t i = 0; i < changedByHost.size(); ++i)
        if (changedByHost[i].exchange (false, std::memory_order_acquire))
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
}

void Plugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (tellingEditor || loadingState || index < 0 || index >= params::count)
        return;
    queueEditorChange (CLAP_EVENT_PARAM_VALUE, index, asDecimal (parameters[static_cast<size_t> (index)]->convertFrom0to1 (newValue)));
}

void Plugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < params::count)
        queueEditorChange (CLAP_EVENT_PARAM_GESTURE_BEGIN, index, 0.0);
}

void Plugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < params::count)
        queueEditorChange (CLAP_EVENT_PARAM_GESTURE_END, index, 0.0);
}

void Plugin::queueEditorChange (uint16_t type, int index, double value)
{
    // A full queue (a host that neither processes nor flushes) drops the report; the
    // parameter itself has changed all the same.
    const auto slot = editorQueue.write (1);
    if (slot.blockSize1 == 1)
        editorChanges[static_cast<size_t> (slot.startIndex1)] = { type, index, value };
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

//==============================================================================
// State

bool Plugin::saveState (const clap_ostream_t& stream)
{
    expectMainThread();
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return writeStateBlock (stream, block);
}

bool Plugin::loadState (const clap_istream_t& stream)
{
    expectMainThread();
    juce::MemoryBlock block;
    if (! readStateBlock (stream, block) || block.getSize() > INT_MAX)
        return false;
    const auto size = static_cast<int> (block.getSize());
    if (! ModulationProcessor::parseState (block.getData(), size))
        return false;
    {
        // The parameters report the restored values as changes; they are no edits.
        const juce::ScopedValueSetter<bool> loading (loadingState, true);
        processor->setStateInformation (block.getData(), size);
    }
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

//==============================================================================
// Editor

bool Plugin::hasEditorSupport() const
{
    return hostTimers != nullptr && hostTimers->register_timer != nullptr && hostTimers->unregister_timer != nullptr;
}

bool Plugin::createEditor (const char* api, bool floating)
{
    expectMainThread();
    if (! hasEditorSupport() || floating || api == nullptr || std::strcmp (api, CLAP_WINDOW_API_X11) != 0
        || editor != nullptr)
        return false;

    // The timer runs while the editor lives. (Hosts set up their side of the timer only
    // after init(), so it cannot be asked for earlier.)
    clap_id id = CLAP_INVALID_ID;
    if (! hostTimers->register_timer (&host, kTimerPeriodMs, &id))
        return false;
    timerId = id;

    editor = std::make_unique<EditorWindow> (*processor, [this] (int width, int height)
    {
        if (hostGui != nullptr && hostGui->request_resize != nullptr)
            hostGui->request_resize (&host, static_cast<uint32_t> (width), static_cast<uint32_t> (height));
    });
    return true;
}

void Plugin::destroyEditor()
{
    expectMainThread();
    if (editor == nullptr)
        return;
    editor.reset();
    // What the editor left behind (the closing of its window among it) is dispatched now;
    // the next editor's timer takes care of anything later.
    dispatchMessages();
    hostTimers->unregister_timer (&host, *timerId);
    timerId.reset();
}

void Plugin::onTimer (clap_id id)
{
    expectMainThread();
    if (! timerId.has_value() || id != *timerId)
        return;
    tellEditorOfHostChanges();
    dispatchMessages();
}

void Plugin::dispatchMessages()
{
    for (int round = 0; round < kMaxDispatchRoundsPerTick; ++round)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            break;
}

//==============================================================================
// Extensions

const void* Plugin::extension (const char* id) const
{
    static const clap_plugin_params_t paramsExtension {
        [] (const clap_plugin_t*) -> uint32_t { return params::count; },
        [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
        { return info != nullptr && of (p).parameterInfo (index, *info); },
        [] (const clap_plugin_t* p, clap_id paramId, double* value)
        { return value != nullptr && of (p).parameterValue (paramId, *value); },
        [] (const clap_plugin_t* p, clap_id paramId, double value, char* display, uint32_t size)
        { return of (p).valueToText (paramId, value, display, size); },
        [] (const clap_plugin_t* p, clap_id paramId, const char* display, double* value)
        { return value != nullptr && of (p).textToValue (paramId, display, *value); },
        [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
        { of (p).flush (in, out); },
    };

    static const clap_plugin_state_t stateExtension {
        [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return stream != nullptr && of (p).saveState (*stream); },
        [] (const clap_plugin_t* p, const clap_istream_t* stream) { return stream != nullptr && of (p).loadState (*stream); },
    };

    static const clap_plugin_audio_ports_t audioPortsExtension {
        [] (const clap_plugin_t* p, bool) -> uint32_t
        {
            of (p).expectMainThread();
            return 1;
        },
        [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
        {
            of (p).expectMainThread();
            if (index != 0 || info == nullptr)
                return false;
            // One stereo pair each way, which the host may pass in place.
            *info = {};
            info->id = 0;
            copyText (of (p).processor->getBus (isInput, 0)->getName(), info->name, sizeof (info->name));
            info->flags = CLAP_AUDIO_PORT_IS_MAIN;
            info->channel_count = 2;
            info->port_type = CLAP_PORT_STEREO;
            info->in_place_pair = 0;
            return true;
        },
    };

    static const clap_plugin_latency_t latencyExtension {
        [] (const clap_plugin_t* p) -> uint32_t
        {
            of (p).expectMainThread();
            return static_cast<uint32_t> (std::max (of (p).processor->getLatencySamples(), 0));
        },
    };

    static const clap_plugin_timer_support_t timerExtension {
        [] (const clap_plugin_t* p, clap_id timer) { of (p).onTimer (timer); },
    };

    static const clap_plugin_gui_t guiExtension {
        // is_api_supported: embedded X11 windows only, in a host that can run the timer.
        [] (const clap_plugin_t* p, const char* api, bool floating)
        {
            of (p).expectMainThread();
            return of (p).hasEditorSupport() && ! floating && api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
        },
        // get_preferred_api
        [] (const clap_plugin_t* p, const char** api, bool* floating)
        {
            of (p).expectMainThread();
            if (api == nullptr || floating == nullptr)
                return false;
            *api = CLAP_WINDOW_API_X11;
            *floating = false;
            return true;
        },
        [] (const clap_plugin_t* p, const char* api, bool floating) { return of (p).createEditor (api, floating); },
        [] (const clap_plugin_t* p) { of (p).destroyEditor(); },
        // set_scale: the window's scale is the editor's own choice, among its three sizes.
        [] (const clap_plugin_t* p, double)
        {
            of (p).expectMainThread();
            return false;
        },
        // get_size
        [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
        {
            of (p).expectMainThread();
            const auto& window = of (p).editor;
            if (window == nullptr || width == nullptr || height == nullptr)
                return false;
            const auto size = window->size();
            *width = static_cast<uint32_t> (size.x);
            *height = static_cast<uint32_t> (size.y);
            return true;
        },
        // can_resize: dragging the window's size picks one of the three sizes.
        [] (const clap_plugin_t* p)
        {
            of (p).expectMainThread();
            return true;
        },
        // get_resize_hints
        [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
        {
            of (p).expectMainThread();
            if (hints == nullptr)
                return false;
            *hints = {};
            hints->can_resize_horizontally = true;
            hints->can_resize_vertically = true;
            hints->preserve_aspect_ratio = false; // the scale strip keeps its height
            return true;
        },
        // adjust_size
        [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
        {
            of (p).expectMainThread();
            const auto& window = of (p).editor;
            if (window == nullptr || width == nullptr || height == nullptr)
                return false;
            const auto size = window->sizeWithin (static_cast<int> (std::min<uint32_t> (*width, INT_MAX)),
                                                  static_cast<int> (std::min<uint32_t> (*height, INT_MAX)));
            *width = static_cast<uint32_t> (size.x);
            *height = static_cast<uint32_t> (size.y);
            return true;
        },
        // set_size
        [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
        {
            of (p).expectMainThread();
            const auto& window = of (p).editor;
            return window != nullptr && width <= INT_MAX && height <= INT_MAX
                   && window->setSize (static_cast<int> (width), static_cast<int> (height));
        },
        // set_parent
        [] (const clap_plugin_t* p, const clap_window_t* parent)
        {
            of (p).expectMainThread();
            const auto& window = of (p).editor;
            if (window == nullptr || parent == nullptr || parent->api == nullptr
                || std::strcmp (parent->api, CLAP_WINDOW_API_X11) != 0)
                return false;
            window->attachTo (parent->x11);
            return true;
        },
        // set_transient and suggest_title: for floating windows, which are not offered.
        [] (const clap_plugin_t*, const clap_window_t*) { return false; },
        [] (const clap_plugin_t*, const char*) {},
        // show and hide
        [] (const clap_plugin_t* p)
        {
            of (p).expectMainThread();
            const auto& window = of (p).editor;
            if (window != nullptr)
                window->setVisible (true);
            return window != nullptr;
        },
        [] (const clap_plugin_t* p)
        {
            of (p).expectMainThread();
            const auto& window = of (p).editor;
            if (window != nullptr)
                window->setVisible (false);
            return window != nullptr;
        },
    };

    if (id == nullptr)
        return nullptr;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &paramsExtension;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
        return &stateExtension;
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPortsExtension;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
        return &latencyExtension;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerExtension;
    // Offered whatever the host: some hosts look for the extension with an instance made
    // only to describe the plug-in, in a host that offers fewer extensions than the one
    // the editor later opens in. An editor needs the host's timer, so without one
    // is_api_supported and create say no.
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &guiExtension;
    return nullptr;
}
} // namespace tessclap
