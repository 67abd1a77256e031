#include "ModEditor.h"

#include "Processor.h"
#include "ScreenModel.h"
#include "dsp/Waves.h"
#include "tess/Editor.h"

#include <cmath>

namespace
{
// The live picture of the effect: mode, rate, one LFO cycle with a dot per channel and
// a small picture of what the mode does to the sound. It only reads the processor and
// redraws everything 40 times a second.
class ModScreen : public juce::Component, public juce::Timer
{
public:
    explicit ModScreen (ModulationProcessor& processorToShow) : processor (processorToShow) { startTimer (25); }
    ~ModScreen() override { stopTimer(); }

    void timerCallback() override { repaint(); }

    // A read-only picture for screen readers, described by what it shows in words.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        struct Handler final : public juce::AccessibilityHandler
        {
            explicit Handler (ModScreen& s) : AccessibilityHandler (s, juce::AccessibilityRole::image), screen (s) {}
            juce::String getTitle() const override { return "Modulation display"; }
            juce::String getDescription() const override { return screen.describe(); }
            ModScreen& screen;
        };
        return std::make_unique<Handler> (*this);
    }

    juce::String describe() const
    {
        const bool synced = processor.rawValue (params::sync) > 0.5f;
        const auto rate = screen::rateText (synced, juce::roundToInt (processor.rawValue (params::note)),
                                            processor.hostBpm.load (std::memory_order_relaxed), processor.lfoRateHz());
        return screen::description (juce::roundToInt (processor.rawValue (params::mode)), rate,
                                    processor.rawValue (params::bypass) > 0.5f);
    }

    void paint (juce::Graphics& g) override
    {
        const auto layout = screen::layoutFor ((float) getWidth(), (float) getHeight());
        const int mode = juce::roundToInt (processor.rawValue (params::mode));
        const int wave = juce::roundToInt (processor.rawValue (params::wave));
        const bool synced = processor.rawValue (params::sync) > 0.5f;
        const int note = juce::roundToInt (processor.rawValue (params::note));
        const float depth = processor.rawValue (params::depth) * 0.01f;
        const bool bypassed = processor.rawValue (params::bypass) > 0.5f;
        const float tanh6 = tessdsp::tanhOfSix();
        auto shape = [wave, tanh6] (float phase) { return tessdsp::waveShape (wave, tessdsp::wrapPhase (phase), tanh6); };
        auto unit = [&shape] (float phase) { return shape (phase) * 0.5f + 0.5f; };

        g.setColour (tess::kPanel.withAlpha (0.75f));
        g.fillRoundedRectangle (layout.panel, 10.0f);

        g.setFont (juce::FontOptions (13.0f, juce::Font::bold));
        g.setColour (tess::kCream);
        g.drawText (screen::modeTitle (mode), layout.header, juce::Justification::centredLeft, true);
        g.setColour (tess::kCyan);
        g.drawText (screen::rateText (synced, note, processor.hostBpm.load (std::memory_order_relaxed), processor.lfoRateHz()),
                    layout.header, juce::Justification::centredRight, true);

        const auto box = layout.wave;
        if (box.getWidth() > 0.0f)
        {
            g.setColour (tess::kCream.withAlpha (0.06f));
            g.fillRect (juce::Rectangle<float> (box.getX(), (float) (int) box.getCentreY(), box.getWidth(), 1.0f));
        }

        juce::Path cycle;
        for (int i = 0; i <= 200; ++i)
        {
            const float t = (float) i / 200.0f;
            const juce::Point<float> point { box.getX() + t * box.getWidth(), screen::waveY (box, shape (t), depth) };
            if (i == 0)
                cycle.startNewSubPath (point);
            else
                cycle.lineTo (point);
        }
        g.setColour (tess::kCream.withAlpha (0.35f));
        g.strokePath (cycle, juce::PathStrokeType (2.0f));

        const float phaseLeft = processor.lfoPhaseLeft.load (std::memory_order_relaxed);
        const float phaseRight = processor.lfoPhaseRight.load (std::memory_order_relaxed);
        auto dot = [&] (float phase, juce::Colour colour)
        {
            const float x = tessdsp::wrapPhase (phase);
            const juce::Point<float> centre { box.getX() + x * box.getWidth(), screen::waveY (box, shape (x), depth) };
            g.setColour (colour.withAlpha (0.25f));
            g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre));
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre));
        };

        dot (phaseLeft, tess::kCyan);
        const float unitLeft = unit (phaseLeft);
        float unitRight = 1.0f - unitLeft; // auto-pan moves one position; the right side mirrors it
        if (tessdsp::modeTraits (mode).usesStereoOffset)
        {
            dot (phaseRight, screen::kViolet);
            unitRight = unit (phaseRight);
        }

        g.setColour (tess::kCream.withAlpha (0.05f));
        g.fillRoundedRectangle (layout.frame, 8.0f);

        const auto plot = layout.plot;
        switch (mode)
        {
            case tessdsp::tremolo:
                paintTremolo (g, plot, screen::tremoloLevel (unitLeft, depth), screen::tremoloLevel (unitRight, depth));
                break;
            case tessdsp::autoPan:
                paintPan (g, plot, screen::panPosition (unitLeft, depth));
                break;
            case tessdsp::chorus:
            case tessdsp::vibrato:
            {
                const int taps = mode == tessdsp::chorus ? 3 : 1;
                auto tapsCurve = [&] (float channelPhase)
                {
                    return curve (plot, [&] (float t)
                    {
                        float height = 0.0f;
                        for (int k = 0; k < taps; ++k)
                        {
                            const float centre = taps == 3 ? 0.5f + (float) (k - 1) * 0.22f : 0.5f;
                            const float position = centre + depth * 0.12f * (2.0f * unit ((float) k / 3.0f + channelPhase) - 1.0f);
                            const float distance = (t - position) / 0.06f;
                            height = juce::jmax (height, std::exp (-(distance * distance)));
                        }
                        return height;
                    });
                };
                strokeChannels (g, tapsCurve (phaseLeft), tapsCurve (phaseRight));
                break;
            }
            default:
            {
                const float teeth = mode == tessdsp::flanger ? 7.0f : 3.0f;
                auto comb = [&] (float unitValue)
                {
                    const float periods = ((depth * (unitValue * 1.4f) + 0.6f) + 0.3f) * teeth;
                    return curve (plot, [periods] (float t)
                                  { return std::cos (tessdsp::kTwoPi * t / (1.0f / periods)) * 0.5f + 0.5f; });
                };
                strokeChannels (g, comb (unitLeft), comb (unitRight));
                break;
            }
        }

        if (bypassed)
        {
            g.setColour (tess::kBlue);
            g.setFont (juce::FontOptions (12.0f, juce::Font::bold));
            g.drawText ("BYPASS", layout.frame.withHeight (juce::jmin (16.0f, layout.frame.getHeight())),
                        juce::Justification::centred, true);
        }
    }

private:
    // A curve across the plot whose height (0..1) fills 85 % of the plot.
    template <typename Height>
    static juce::Path curve (juce::Rectangle<float> plot, Height height)
    {
        juce::Path path;
        for (int i = 0; i <= 120; ++i)
        {
            const float t = (float) i / 120.0f;
            const juce::Point<float> point { plot.getX() + t * plot.getWidth(),
                                             plot.getBottom() - height (t) * 0.85f * plot.getHeight() };
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        return path;
    }

    static void strokeChannels (juce::Graphics& g, const juce::Path& left, const juce::Path& right)
    {
        const juce::PathStrokeType stroke (1.8f);
        g.setColour (tess::kCyan.withAlpha (0.9f));
        g.strokePath (left, stroke);
        g.setColour (screen::kViolet.withAlpha (0.7f));
        g.strokePath (right, stroke);
    }

    static void paintBar (juce::Graphics& g, juce::Rectangle<float> bar, float level, juce::Colour colour,
                          const juce::String& label)
    {
        g.setColour (colour.withAlpha (0.15f));
        g.fillRoundedRectangle (bar, 4.0f);
        const float top = bar.getY() + (1.0f - level) * bar.getHeight();
        g.setColour (colour);
        g.fillRoundedRectangle (bar.getX(), top, bar.getWidth(), juce::jmax (0.0f, bar.getBottom() - top), 4.0f);
        g.setColour (tess::kCream.withAlpha (0.6f));
        g.setFont (juce::FontOptions (10.0f, juce::Font::bold));
        g.drawText (label, juce::Rectangle<float> (bar.getX() - 10.0f, bar.getBottom() + 2.0f, bar.getWidth() + 20.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    static void paintTremolo (juce::Graphics& g, juce::Rectangle<float> plot, float left, float right)
    {
        const float x = plot.getX() + (plot.getWidth() - 102.0f) / 2.0f;
        paintBar (g, { x, plot.getY(), 34.0f, plot.getHeight() }, left, tess::kCyan, "L");
        paintBar (g, { x + 68.0f, plot.getY(), 34.0f, plot.getHeight() }, right, screen::kViolet, "R");
    }

    static void paintPan (juce::Graphics& g, juce::Rectangle<float> plot, float position)
    {
        const float centreY = plot.getY() + plot.getHeight() / 2.0f;
        g.setColour (tess::kCream.withAlpha (0.2f));
        g.fillRect (juce::Rectangle<float> (plot.getX(), centreY - 1.0f, plot.getWidth(), 2.0f));

        g.setColour (tess::kCream.withAlpha (0.6f));
        g.setFont (juce::FontOptions (11.0f, juce::Font::bold));
        g.drawText ("L", juce::Rectangle<float> (plot.getX() - 4.0f, centreY + 8.0f, 16.0f, 14.0f), juce::Justification::centred, true);
        g.drawText ("R", juce::Rectangle<float> (plot.getRight() - 12.0f, centreY + 8.0f, 16.0f, 14.0f),
                    juce::Justification::centred, true);

        const auto colour = screen::panColour (position);
        const juce::Point<float> centre { plot.getX() + position * plot.getWidth(), centreY };
        g.setColour (colour.withAlpha (0.3f));
        g.fillEllipse (juce::Rectangle<float> (32.0f, 32.0f).withCentre (centre));
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (centre));
    }

    ModulationProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModScreen)
};

// The screen stacked above the panel. It owns the panel; the screen is destroyed first.
class ModEditor : public juce::AudioProcessorEditor
{
public:
    ModEditor (ModulationProcessor& processorToShow, std::unique_ptr<tess::Editor> panelToOwn)
        : AudioProcessorEditor (processorToShow), panel (std::move (panelToOwn)), screen (processorToShow)
    {
        addAndMakeVisible (*panel);
        addAndMakeVisible (screen);
        setSize (panel->getWidth(), panel->getHeight() + screen::kHeight);
    }

    ~ModEditor() override = default;

    void paint (juce::Graphics& g) override { g.fillAll (tess::kBg); }

    tess::Editor& getPanel() { return *panel; }
    juce::Component& getScreen() { return screen; }

    void resized() override
    {
        screen.setBounds (0, 0, getWidth(), screen::kHeight);
        panel->setBounds (0, screen::kHeight, panel->getWidth(), panel->getHeight());
    }

private:
    std::unique_ptr<tess::Editor> panel;
    ModScreen screen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModEditor)
};

int nearestIndex (float value) { return static_cast<int> (std::nearbyint (value)); }
} // namespace

juce::AudioProcessorEditor* createModEditor (ModulationProcessor& processor)
{
    auto& p = processor;
    auto panel = std::make_unique<tess::Editor> (
        p, p.apvts,
        juce::StringArray { "!bypass", "=mode", "=wave", "rate", "sync", "=note", "depth", "feedback", "stereo", "tone",
                            "mix", "out" },
        "Modulation", "Out",
        // The meter shows the 60 dB below full scale.
        [&p] { return juce::jmax (0.0f, p.outputLevelDb.load (std::memory_order_relaxed) + 60.0f); }, 60.0f,
        std::function<juce::String()>(), 0, 0);
    panel->meterFromBottom = true;

    // Controls that the engine ignores in the current state. The note rule governs a combo
    // box, which the panel leaves usable; it is registered so the rules read as a whole.
    panel->setEnabledWhen ("rate", [&p] { return p.rawValue (params::sync) <= 0.5f; });
    panel->setEnabledWhen ("note", [&p] { return p.rawValue (params::sync) > 0.5f; });
    auto traits = [&p] { return tessdsp::modeTraits (nearestIndex (p.rawValue (params::mode))); };
    panel->setEnabledWhen ("feedback", [traits] { return traits().usesFeedback; });
    panel->setEnabledWhen ("stereo", [traits] { return traits().usesStereoOffset; });
    panel->setEnabledWhen ("mix", [traits] { return traits().mixesDry; });

    for (auto* control : panel->controls)
    {
        if (control->paramID == "stereo" && control->slider != nullptr)
        {
            control->slider->setColour (juce::Slider::rotarySliderFillColourId, screen::kViolet);
            control->label.setColour (juce::Label::textColourId, screen::kViolet);
            control->slider->repaint();
        }
    }

    return new ModEditor (processor, std::move (panel));
}

tess::Editor* panelOf (juce::AudioProcessorEditor& editor)
{
    auto* product = dynamic_cast<ModEditor*> (&editor);
    return product != nullptr ? &product->getPanel() : nullptr;
}

juce::Component* screenOf (juce::AudioProcessorEditor& editor)
{
    auto* product = dynamic_cast<ModEditor*> (&editor);
    return product != nullptr ? &product->getScreen() : nullptr;
}
