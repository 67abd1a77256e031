/*
 * Places, smooths, draws and describes a vertical level bar with one text above and one below. The
 * margins that bounds leaves around the bar are where paint writes the texts, so both depend on
 * the same constants. reading combines a level with its texts, and the resulting Reading feeds
 * paint as well as the accessibility handler. No level is stored here: callers pass it in or
 * supply a function that returns a Reading.
 */
#include "Meter.h"

#include "Palette.h"

#include <cmath>

namespace tess
{
namespace
{
juce::String oneDecimal (double value)
{
    // Never show "-0.0".
    const auto rounded = std::round (value * 10.0) / 10.0;
    // A value of -0.04 rounds to -0.0, which compares equal to 0.0 and is replaced by it.
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 1);
}
} // namespace

juce::String meterReadout (float level, float meterMax) { return oneDecimal (level - meterMax) + " dB"; }

namespace meter
{
juce::Rectangle<int> bounds (juce::Rectangle<int> area, int stripWidth)
{
    const int strip = juce::jmin (area.getWidth(), stripWidth);
    // With a strip of 80 px the bar is 32 px wide and starts 56 px left of the area's right edge.
    // A strip under 48 px gives width 0, not a negative one.
    return { area.getRight() - strip + kInset, area.getY() + kTextSpace, juce::jmax (0, strip - 2 * kInset),
             juce::jmax (0, area.getHeight() - kTextSpace - kBottomSpace) };
}

float nextLevel (float level, float value)
{
    // At 33 ms per tick the fall has a time constant of about 150 ms.
    value = juce::jmax (0.0f, value);
    // From level 10, a value of 0 gives 8, then 6.4.
    return value > level ? value : kKeep * level + kTake * value;
}

// Must cover what paint draws outside the bar: 24 px on either side, 18 px above and below.
juce::Rectangle<int> repaintArea (juce::Rectangle<int> bounds) { return bounds.expanded (30, 22); }

Reading reading (float level, float max, bool fromBottom, const juce::String& caption,
                 const std::function<juce::String()>& textSource)
{
    Reading r { level, max, fromBottom, meterReadout (level, max), caption };
    if (textSource)
    {
        // Called once, so both parts come from the same text. Without a newline the given caption
        // stays.
        const auto text = textSource();
        r.readout = text.upToFirstOccurrenceOf ("\n", false, false);
        if (text.containsChar ('\n'))
            r.caption = text.fromFirstOccurrenceOf ("\n", false, false);
    }
    return r;
}

void paint (juce::Graphics& g, juce::Rectangle<int> meterBounds, const Reading& reading)
{
    const auto bounds = meterBounds.toFloat();
    g.setColour (kPanel);
    g.fillRoundedRectangle (bounds, 4.0f);

    // A max of zero or less gives an empty bar and avoids the division.
    const float fraction = reading.max > 0.0f ? juce::jlimit (0.0f, 1.0f, reading.level / reading.max) : 0.0f;
    g.setColour (kCyan);
    if (reading.fromBottom)
    {
        const float top = bounds.getY() + (1.0f - fraction) * bounds.getHeight();
        g.fillRoundedRectangle (bounds.getX(), top, bounds.getWidth(), juce::jmax (0.0f, bounds.getBottom() - top), 4.0f);
    }
    else
    {
        g.fillRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(),
                                juce::jmax (0.0f, fraction * bounds.getHeight()), 4.0f);
    }

    g.setColour (kCream);
    g.setFont (juce::FontOptions (12.0f));
    const float textWidth = juce::jmax (0.0f, bounds.getWidth() + 2.0f * (float) kInset);
    const float textLeft = bounds.getX() - (float) kInset;
    g.drawText (reading.caption, juce::Rectangle<float> (textLeft, bounds.getBottom() + 2.0f, textWidth, 16.0f),
                juce::Justification::centred, true);
    g.drawText (reading.readout,
                juce::Rectangle<float> (textLeft, bounds.getY() - (float) kTextSpace, textWidth, 16.0f),
                juce::Justification::centred, true);
}

namespace
{
class MeterHandler final : public juce::AccessibilityHandler
{
public:
    // The base is initialised before the member, so source is copied into Value before it is moved
    // from.
    MeterHandler (AccessibleMeter& meter, std::function<Reading()> source)
        : AccessibilityHandler (meter, juce::AccessibilityRole::progressBar, {},
                                Interfaces { std::make_unique<Value> (source) }),
          currentReading (std::move (source))
    {
    }

    juce::String getTitle() const override { return currentReading().caption; }
    juce::String getDescription() const override { return "Level meter"; }

private:
    struct Value final : public juce::AccessibilityTextValueInterface
    {
        explicit Value (std::function<Reading()> source) : currentReading (std::move (source)) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return currentReading().readout; }
        void setValueAsString (const juce::String&) override {}

        std::function<Reading()> currentReading;
    };

    std::function<Reading()> currentReading;
};
} // namespace

AccessibleMeter::AccessibleMeter (std::function<Reading()> source) : currentReading (std::move (source))
{
    // It only describes the meter: clicks go through to the panel, and nothing is drawn.
    setInterceptsMouseClicks (false, false);
    setPaintingIsUnclipped (true);
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleMeter::createAccessibilityHandler()
{
    // Passes a copy, because JUCE may ask for another handler later.
    return std::make_unique<MeterHandler> (*this, currentReading);
}
} // namespace meter
} // namespace tess
