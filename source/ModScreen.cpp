#include "ModScreen.h"

#include "Processor.h"
#include "ScreenModel.h"
#include "dsp/Waves.h"
#include "tess/Editor.h"

#include <cmath>

namespace
{
// Everything one paint of the screen shows, read from the processor once per paint.
// The still part (panel, texts, waveform, the picture's fixed marks) depends on the
// first group only; the moving part (dots, curves, bars, the pan dot, "BYPASS") on all.
struct Shown
{
    int mode = 0;
    int wave = 0;
    bool synced = false;
    int note = 0;
    float depth = 0.0f;
    float hostBpm = 0.0f;
    double rateHz = 0.0;

    float phaseLeft = 0.0f;
    float phaseRight = 0.0f;
    bool bypassed = false;

    bool sameStillPart (const Shown& other) const
    {
        return mode == other.mode && wave == other.wave && synced == other.synced && note == other.note
               && depth == other.depth && hostBpm == other.hostBpm && rateHz == other.rateHz;
    }

    bool sameAll (const Shown& other) const
    {
        return sameStillPart (other) && phaseLeft == other.phaseLeft && phaseRight == other.phaseRight
               && bypassed == other.bypassed;
    }
};

// The live picture of the effect: mode, rate, one LFO cycle with a dot per channel and
// a small picture of what the mode does to the sound. It only reads the processor and
// repaints itself whole 40 times a second.
//
// Those repaints cost little. The screen draws into two images of the device's pixels:
// the still part, drawn again only when its values or its place on the device change,
// and the whole picture, which is the still part with the moving part drawn over it,
// drawn again only when a value changed. A paint then copies the whole picture. The
// screen fills its own background, so nothing behind it is painted; the pixels along
// its edges that it covers only in part are left to what lies behind.
class ModScreen : public juce::Component, public juce::Timer
{
public:
    explicit ModScreen (ModulationProcessor& processorToShow) : processor (processorToShow)
    {
        setOpaque (true);
        startTimer (25);
    }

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
        const auto shown = read();

        // Where the screen's pixels lie, counted from the top-level component's origin
        // in the pixels of the device (the density of the screen times the scale).
        auto placement = placementInTopLevel (*this);
        const float density = g.getInternalContext().getPhysicalPixelScaleFactor()
                              / std::sqrt (std::abs (placement.getDeterminant()));
        placement = placement.scaled (density);
        const auto covered = getLocalBounds().toFloat().transformedBy (placement);
        const int width = (int) std::floor (covered.getRight());
        const int height = (int) std::floor (covered.getBottom());
        if (width <= 0 || height <= 0 || (juce::int64) width * height > kLargestImage || covered.getX() < 0.0f
            || covered.getY() < 0.0f)
        {
            g.fillAll (tess::kBg);
            paintStill (g, shown);
            paintMoving (g, shown);
            return;
        }

        const bool placementChanged = ! still.isValid() || still.getWidth() != width || still.getHeight() != height
                                      || placement != imagePlacement || density != imageDensity;
        if (placementChanged)
        {
            still = juce::Image (juce::Image::RGB, width, height, false);
            picture = juce::Image (juce::Image::RGB, width, height, false);
            imagePlacement = placement;
            imageDensity = density;
        }

        if (placementChanged || ! shown.sameStillPart (shownInStill))
        {
            juce::Graphics stillGraphics (still);
            placeAsPainted (stillGraphics, density);
            stillGraphics.fillAll (tess::kBg);
            paintStill (stillGraphics, shown);
            shownInStill = shown;
            pictureIsCurrent = false;
        }

        if (! pictureIsCurrent || ! shown.sameAll (shownInPicture))
        {
            juce::Graphics pictureGraphics (picture);
            pictureGraphics.drawImageAt (still, 0, 0);
            placeAsPainted (pictureGraphics, density);
            paintMoving (pictureGraphics, shown);
            shownInPicture = shown;
            pictureIsCurrent = true;
        }

        // The image's pixels are the device's pixels: a copy, not a resampling. (Should
        // the guess of the placement be off by a fraction, the copy lands on the nearer
        // pixel.)
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (picture, placement.inverted(), false);
    }

private:
    Shown read() const
    {
        Shown shown;
        shown.mode = juce::roundToInt (processor.rawValue (params::mode));
        shown.wave = juce::roundToInt (processor.rawValue (params::wave));
        shown.synced = processor.rawValue (params::sync) > 0.5f;
        shown.note = juce::roundToInt (processor.rawValue (params::note));
        shown.depth = processor.rawValue (params::depth) * 0.01f;
        shown.hostBpm = processor.hostBpm.load (std::memory_order_relaxed);
        shown.rateHz = processor.lfoRateHz();
        shown.phaseLeft = processor.lfoPhaseLeft.load (std::memory_order_relaxed);
        shown.phaseRight = processor.lfoPhaseRight.load (std::memory_order_relaxed);
        shown.bypassed = processor.rawValue (params::bypass) > 0.5f;
        return shown;
    }

    // The wave shape of the shown wave at a phase, as a function.
    static auto shapeOf (const Shown& shown)
    {
        return [wave = shown.wave, tanh6 = tessdsp::tanhOfSix()] (float phase)
        { return tessdsp::waveShape (wave, tessdsp::wrapPhase (phase), tanh6); };
    }

    // What does not move with the LFO, in painting order. The moving part never
    // overlaps the panel, the texts or the picture frame, and overlaps the waveform and
    // the picture's fixed marks only where it was drawn over them anyway.
    void paintStill (juce::Graphics& g, const Shown& shown) const
    {
        const auto layout = screen::layoutFor ((float) getWidth(), (float) getHeight());
        const auto shape = shapeOf (shown);

        g.setColour (tess::kPanel.withAlpha (0.75f));
        g.fillRoundedRectangle (layout.panel, 10.0f);

        g.setFont (juce::FontOptions (13.0f, juce::Font::bold));
        g.setColour (tess::kCream);
        g.drawText (screen::modeTitle (shown.mode), layout.header, juce::Justification::centredLeft, true);
        g.setColour (tess::kCyan);
        g.drawText (screen::rateText (shown.synced, shown.note, shown.hostBpm, shown.rateHz), layout.header,
                    juce::Justification::centredRight, true);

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
            const juce::Point<float> point { box.getX() + t * box.getWidth(), screen::waveY (box, shape (t), shown.depth) };
            if (i == 0)
                cycle.startNewSubPath (point);
            else
                cycle.lineTo (point);
        }
        g.setColour (tess::kCream.withAlpha (0.35f));
        g.strokePath (cycle, juce::PathStrokeType (2.0f));

        g.setColour (tess::kCream.withAlpha (0.05f));
        g.fillRoundedRectangle (layout.frame, 8.0f);

        const auto plot = layout.plot;
        const auto modePicture = tessdsp::modeTraits (shown.mode).picture;
        if (modePicture == tessdsp::Picture::levelBars)
        {
            forEachBar (plot, [&g] (juce::Rectangle<float> bar, juce::Colour colour, const char* label)
            {
                g.setColour (colour.withAlpha (0.15f));
                g.fillRoundedRectangle (bar, 4.0f);
                g.setColour (tess::kCream.withAlpha (0.6f));
                g.setFont (juce::FontOptions (10.0f, juce::Font::bold));
                g.drawText (label, juce::Rectangle<float> (bar.getX() - 10.0f, bar.getBottom() + 2.0f, bar.getWidth() + 20.0f, 12.0f),
                            juce::Justification::centred, true);
            });
        }
        else if (modePicture == tessdsp::Picture::panPosition)
        {
            const float centreY = plot.getY() + plot.getHeight() / 2.0f;
            g.setColour (tess::kCream.withAlpha (0.2f));
            g.fillRect (juce::Rectangle<float> (plot.getX(), centreY - 1.0f, plot.getWidth(), 2.0f));

            g.setColour (tess::kCream.withAlpha (0.6f));
            g.setFont (juce::FontOptions (11.0f, juce::Font::bold));
            g.drawText ("L", juce::Rectangle<float> (plot.getX() - 4.0f, centreY + 8.0f, 16.0f, 14.0f),
                        juce::Justification::centred, true);
            g.drawText ("R", juce::Rectangle<float> (plot.getRight() - 12.0f, centreY + 8.0f, 16.0f, 14.0f),
                        juce::Justification::centred, true);
        }
    }

    // The dots, the moving part of the mode's picture and "BYPASS", in painting order.
    void paintMoving (juce::Graphics& g, const Shown& shown) const
    {
        const auto layout = screen::layoutFor ((float) getWidth(), (float) getHeight());
        const auto shape = shapeOf (shown);
        auto unit = [&shape] (float phase) { return shape (phase) * 0.5f + 0.5f; };
        const int mode = shown.mode;
        const float depth = shown.depth;
        const auto box = layout.wave;

        auto dot = [&] (float phase, juce::Colour colour)
        {
            const float x = tessdsp::wrapPhase (phase);
            const juce::Point<float> centre { box.getX() + x * box.getWidth(), screen::waveY (box, shape (x), depth) };
            g.setColour (colour.withAlpha (0.25f));
            g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre));
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre));
        };

        dot (shown.phaseLeft, tess::kCyan);
        const float unitLeft = unit (shown.phaseLeft);
        float unitRight = 1.0f - unitLeft; // auto-pan moves one position; the right side mirrors it
        if (tessdsp::modeTraits (mode).usesStereoOffset)
        {
            dot (shown.phaseRight, screen::kViolet);
            unitRight = unit (shown.phaseRight);
        }

        const auto plot = layout.plot;
        const auto& traits = tessdsp::modeTraits (mode);
        switch (traits.picture)
        {
            case tessdsp::Picture::levelBars:
            {
                const float levels[] { screen::tremoloLevel (unitLeft, depth), screen::tremoloLevel (unitRight, depth) };
                const float* level = levels;
                forEachBar (plot, [&g, &level] (juce::Rectangle<float> bar, juce::Colour colour, const char*)
                {
                    const float top = bar.getY() + (1.0f - *level++) * bar.getHeight();
                    g.setColour (colour);
                    g.fillRoundedRectangle (bar.getX(), top, bar.getWidth(), juce::jmax (0.0f, bar.getBottom() - top), 4.0f);
                });
                break;
            }
            case tessdsp::Picture::panPosition:
            {
                const float position = screen::panPosition (unitLeft, depth);
                const auto colour = screen::panColour (position);
                const juce::Point<float> centre { plot.getX() + position * plot.getWidth(), plot.getY() + plot.getHeight() / 2.0f };
                g.setColour (colour.withAlpha (0.3f));
                g.fillEllipse (juce::Rectangle<float> (32.0f, 32.0f).withCentre (centre));
                g.setColour (colour);
                g.fillEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (centre));
                break;
            }
            case tessdsp::Picture::delayTaps:
            {
                const int taps = traits.pictureCount;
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
                strokeChannels (g, tapsCurve (shown.phaseLeft), tapsCurve (shown.phaseRight));
                break;
            }
            case tessdsp::Picture::comb:
            {
                const float teeth = (float) traits.pictureCount;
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

        if (shown.bypassed)
        {
            g.setColour (tess::kBlue);
            g.setFont (juce::FontOptions (12.0f, juce::Font::bold));
            g.drawText ("BYPASS", layout.frame.withHeight (juce::jmin (16.0f, layout.frame.getHeight())),
                        juce::Justification::centred, true);
        }
    }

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

    // The tremolo's two bars, left then right: 34 wide, as high as the plot, 34 apart
    // and centred in it.
    template <typename PaintBar>
    static void forEachBar (juce::Rectangle<float> plot, PaintBar paintBar)
    {
        const float x = plot.getX() + (plot.getWidth() - 102.0f) / 2.0f;
        paintBar (juce::Rectangle<float> { x, plot.getY(), 34.0f, plot.getHeight() }, tess::kCyan, "L");
        paintBar (juce::Rectangle<float> { x + 68.0f, plot.getY(), 34.0f, plot.getHeight() }, screen::kViolet, "R");
    }

    // The transform from a component's coordinates to its top-level component's.
    static juce::AffineTransform placementInTopLevel (const juce::Component& component)
    {
        juce::AffineTransform placement;
        for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
            placement = placement.translated (c->getPosition().toFloat()).followedBy (c->getTransform());
        return placement;
    }

    // Sets g up as JUCE sets up the context in which it paints this screen, painting
    // the top-level component at the device's density: the same transforms, applied in
    // the same order, so that every edge falls on the same fraction of a pixel and the
    // images hold the pixels a paint straight onto the device would give.
    void placeAsPainted (juce::Graphics& g, float density) const
    {
        if (density != 1.0f)
            g.addTransform (juce::AffineTransform::scale (density));
        replayPlacement (g, *this);
    }

    static void replayPlacement (juce::Graphics& g, const juce::Component& component)
    {
        if (auto* parent = component.getParentComponent())
        {
            replayPlacement (g, *parent);
            if (component.isTransformed())
                g.addTransform (component.getTransform());
            g.setOrigin (component.getPosition());
        }
    }

    // The images hold the device's pixels from the top-level component's origin on; a
    // screen placed further out than this is painted without them.
    static constexpr juce::int64 kLargestImage = 4096 * 4096;

    ModulationProcessor& processor;

    juce::Image still;   // the still part on the background
    juce::Image picture; // the still part with the moving part over it
    juce::AffineTransform imagePlacement;
    float imageDensity = 0.0f;
    Shown shownInStill;
    Shown shownInPicture;
    bool pictureIsCurrent = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModScreen)
};
} // namespace

std::unique_ptr<juce::Component> createModScreen (ModulationProcessor& processor)
{
    return std::make_unique<ModScreen> (processor);
}
