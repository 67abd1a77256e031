// The editor's repaints: what the timers ask for, and that the cheap paints that answer
// them (the screen's stored pictures, the panel's parts skipped outside the repainted
// area) give exactly the pixels of a full paint by a freshly opened editor.

#include "EditorHelpers.h"
#include "ModEditor.h"
#include "PluginHelpers.h"

#include "tess/ScaledEditor.h"

#include <gtest/gtest.h>

namespace
{
// The window a host shows at a scale, with a window-size file of its own.
struct Window
{
    Window (ModulationProcessor& processor, int percent)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile ("window-size.txt");
        file.replaceWithText (juce::String (percent));
        editor = std::make_unique<tess::ScaledEditor> (processor, processor.createEditor(), file);
    }

    ~Window()
    {
        editor.reset();
        folder.deleteRecursively();
    }

    juce::Component& screen() const { return *screenOf (editor->getInner()); }
    tess::Editor& panel() const { return *panelOf (editor->getInner()); }

    juce::Image snapshot() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tess-repaint", "");
    std::unique_ptr<tess::ScaledEditor> editor;
};

// The first differing pixel, or an empty string when the images are equal.
std::string firstDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return "pixel (" + std::to_string (x) + ", " + std::to_string (y) + ") "
                       + a.getPixelAt (x, y).toDisplayString (true).toStdString() + " against "
                       + b.getPixelAt (x, y).toDisplayString (true).toStdString();
    return {};
}
} // namespace

TEST (Repaint, TimersAskForTheWholeScreenAndTheMeter)
{
    ModulationProcessor processor;
    Window window (processor, 100);

    // The screen repaints itself whole on every tick, whether or not anything moved.
    auto log = recordRepaints (window.screen());
    for (int tick = 0; tick < 2; ++tick)
        dynamic_cast<juce::Timer&> (window.screen()).timerCallback();
    EXPECT_EQ (*log, (std::vector<juce::Rectangle<int>> (2, window.screen().getLocalBounds())));
    EXPECT_TRUE (window.screen().isOpaque());
}

TEST (Repaint, StoredPicturesFollowEveryChange)
{
    // Each step changes what the screen shows, in its still part (depth, mode, rate
    // readout) or its moving part (the LFO phases, bypass). After each, the open window
    // must draw what a window opened afresh draws.
    const std::vector<std::function<void (ModulationProcessor&)>> steps {
        [] (ModulationProcessor& p) { p.lfoPhaseLeft = 0.3f; p.lfoPhaseRight = 0.8f; },
        [] (ModulationProcessor& p) { setParameter (p, "depth", 90.0f); },
        [] (ModulationProcessor& p) { setParameter (p, "mode", tessdsp::tremolo); p.lfoPhaseLeft = 0.6f; },
        [] (ModulationProcessor& p) { setParameter (p, "bypass", 1.0f); },
        [] (ModulationProcessor& p) { setParameter (p, "sync", 1.0f); p.hostBpm = 96.0f; },
        [] (ModulationProcessor& p) { setParameter (p, "mode", tessdsp::autoPan); setParameter (p, "wave", 2.0f); },
    };

    for (const int percent : { 100, 85, 75 })
    {
        ModulationProcessor processor;
        Window open (processor, percent);
        open.snapshot();
        for (size_t i = 0; i < steps.size(); ++i)
        {
            steps[i] (processor);
            const auto shown = open.snapshot();
            const Window fresh (processor, percent);
            EXPECT_EQ (firstDifference (shown, fresh.snapshot()), "") << "at " << percent << " %, after step " << i;
        }
    }
}

TEST (Repaint, MeterAreaPaintsAsTheWholeWindowDoes)
{
    // The meter's area is repainted on every tick; the panel then skips what lies outside
    // it, and the knob whose cell it overlaps draws nothing. Painting that area alone
    // over a scrambled copy must restore the full paint's pixels there.
    for (const int percent : { 100, 85, 75 })
    {
        ModulationProcessor processor;
        processor.outputLevelDb = -12.0f;
        Window window (processor, percent);
        window.panel().timerCallback();
        const auto whole = window.snapshot();

        const auto area = window.editor->getLocalArea (&window.panel(), tess::Editor::meterRepaintArea (
                                                                             window.panel().getMeterBounds()))
                              .getIntersection (window.editor->getLocalBounds());
        auto image = whole.createCopy();
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::magenta);
            g.fillRect (area);
            g.reduceClipRegion (area);
            window.editor->paintEntireComponent (g, true);
        }
        EXPECT_EQ (firstDifference (image, whole), "") << "at " << percent << " %";
    }
}
