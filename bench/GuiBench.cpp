#include "ModEditor.h"
#include "Processor.h"

#include "tess/ScaledEditor.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image softwareImage (const juce::Component& component)
{
    return { juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType() };
}

void paint (benchmark::State& state, juce::Component& component)
{
    auto image = softwareImage (component);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

// The screen repaints 40 times a second while the editor is open. Chorus, the default
// mode, draws the most: three Gaussian taps per point of each channel's curve.
void screenPaint (benchmark::State& state)
{
    ModulationProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    paint (state, *screenOf (*editor));
}

// Everything the host's window shows at 100 %: strip, screen, panel and controls.
void editorPaint (benchmark::State& state)
{
    ModulationProcessor processor;
    tess::ScaledEditor editor (processor, processor.createEditor(), juce::File()); // no window-size file
    paint (state, editor);
}

// The baseline: filling an image of the editor's size.
void fillBaseline (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 780, 650, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
} // namespace

BENCHMARK (fillBaseline)->Unit (benchmark::kMicrosecond);
BENCHMARK (screenPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (editorPaint)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
