#include "ModEditor.h"
#include "Processor.h"

#include "tess/Editor.h"
#include "tess/ScaledEditor.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image softwareImage (const juce::Component& component)
{
    return { juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType() };
}

// Paints a component into a software image as a window would, limited to an area of
// it; between paints, step() may change what the component shows.
template <typename Step>
void paint (benchmark::State& state, juce::Component& component, juce::Rectangle<int> area, Step step)
{
    auto image = softwareImage (component);
    for (auto _ : state)
    {
        step();
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void paint (benchmark::State& state, juce::Component& component)
{
    paint (state, component, component.getLocalBounds(), [] {});
}

// The modulation screen repaints itself whole 40 times a second. Chorus, the default
// mode, draws the most: three Gaussian taps per point of each channel's curve. While
// no audio runs nothing on it moves, and a paint copies the picture it drew last.
void screenPaint (benchmark::State& state)
{
    ModulationProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    paint (state, *screenOf (*editor));
}

// The same while audio runs: the LFO has moved between any two paints.
void screenPaintMoving (benchmark::State& state)
{
    ModulationProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& screen = *screenOf (*editor);
    float phase = 0.0f;
    paint (state, screen, screen.getLocalBounds(), [&]
    {
        phase = phase < 0.99f ? phase + 0.01f : 0.0f;
        processor.lfoPhaseLeft = phase;
        processor.lfoPhaseRight = phase < 0.5f ? phase + 0.5f : phase - 0.5f;
    });
}

// What the panel's timer repaints 30 times a second: the level meter and its texts, in
// the window at 100 %, with the parts of the window and the panel beneath.
void meterPaint (benchmark::State& state)
{
    ModulationProcessor processor;
    tess::ScaledEditor editor (processor, processor.createEditor(), juce::File()); // no window-size file
    auto* panel = panelOf (editor.getInner());
    const auto area = editor.getLocalArea (panel, tess::Editor::meterRepaintArea (panel->getMeterBounds()));
    paint (state, editor, area, [] {});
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
BENCHMARK (screenPaintMoving)->Unit (benchmark::kMicrosecond);
BENCHMARK (meterPaint)->Unit (benchmark::kMicrosecond);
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
