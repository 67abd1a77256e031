/*
 * Synthesises a six-second stereo signal, saves it as a WAV file, then renders that file once
 * through each mode with the settings the mode's table row suggests. Every mode gets the same
 * input and a fresh processor, so the results can be compared by ear.
 */
#include "Demo.h"

#include "AtomicFile.h"
#include "Failure.h"
#include "InputAudio.h"
#include "Render.h"
#include "dsp/Modes.h"

#include <cstdio>

namespace tessrender
{
juce::AudioBuffer<float> demoSignal (double sampleRate)
{
    const int frames = static_cast<int> (6.0 * sampleRate);
    juce::AudioBuffer<float> signal (2, frames);
    signal.clear();
    const double chords[3][3] { { 220.0, 277.18, 329.63 }, { 196.0, 246.94, 293.66 }, { 174.61, 220.0, 261.63 } };
    // The fixed seed gives the same noise on every run.
    juce::Random random (1234);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        // Two seconds for each chord: at t = 2.5 the index is 1. The remainder keeps it within the
        // three rows.
        const int chord = static_cast<int> (t / 2.0) % 3;
        const double sinceNote = std::fmod (t, 0.5);
        // Notes restart every half second and have decayed to about 8% (exp(-2.5)) by the next
        // one.
        const double envelope = std::exp (-sinceNote * 5.0);
        double value = 0.0;
        for (double f : chords[chord])
            value += std::sin (2.0 * juce::MathConstants<double>::pi * f * t) + 0.3 * std::sin (4.0 * juce::MathConstants<double>::pi * f * t);
        value *= 0.12 * envelope;
        // The noise fades in from nothing, peaks at 0.04 after three seconds and fades out by the
        // end.
        const double swell = 0.04 * std::sin (juce::MathConstants<double>::pi * t / 6.0) * (random.nextFloat() * 2.0f - 1.0f);
        signal.setSample (0, i, static_cast<float> (value + swell));
        // The right channel has the tones at 90% but the very same noise.
        signal.setSample (1, i, static_cast<float> (value * 0.9 + swell));
    }
    return signal;
}

void demo (const juce::File& folder)
{
    if (! folder.createDirectory())
        runError ("cannot create " + folder.getFullPathName());

    const double sampleRate = 48000.0;
    const auto dry = demoSignal (sampleRate);
    const juce::File input = folder.getChildFile ("input.wav");
    {
        AtomicFile out (input);
        auto writer = floatWavWriter (out.file(), sampleRate);
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (dry, 0, dry.getNumSamples()) || ! writer->flush())
            runError ("cannot write " + input.getFullPathName());
        writer.reset();
        out.commit();
    }

    // Each mode with the settings of its row that show it off, into a file named after it.
    for (const auto& mode : tessdsp::kModes)
    {
        const juce::String modeName (mode.name.data(), mode.name.size());
        // Made anew for each mode, so no setting carries over from the one before.
        ModulationProcessor processor;
        apply (processor, parseSetting ("mode=" + modeName));
        for (const auto& setting : juce::StringArray::fromTokens (juce::String (mode.demoSettings.data(), mode.demoSettings.size()), " ", ""))
            apply (processor, parseSetting (setting));

        RenderOptions options;
        options.quiet = true;
        // At 120 BPM a quarter note lasts half a second, the spacing of the notes in demoSignal.
        options.playHead.bpm = 120.0;
        options.playHead.playing = true;
        auto audio = readInputAudio (input);
        if (! audio)
            runError (audio.error);
        const auto output = folder.getChildFile (modeName.toLowerCase() + ".wav");
        render (processor, *audio.reader, output, options);
        std::printf ("%s\n", output.getFullPathName().toRawUTF8());
    }
}
} // namespace tessrender
