#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessdsp
{
// A linear parameter ramp that behaves exactly like a linear juce::SmoothedValue<float>:
// a new target is approached in a fixed number of equal float steps.
class LinearRamp
{
public:
    // Every ramp lasts 50 ms at the given sample rate.
    void reset (double sampleRate)
    {
        const double steps = std::floor (0.05 * sampleRate);
        stepsPerRamp = steps > 0.0 ? static_cast<int> (std::min (steps, 1.0e9)) : 0;
        current = target;
        remaining = 0;
    }

    void jumpTo (float value)
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (float value)
    {
        if (nearlyEqual (value, target))
            return;

        if (stepsPerRamp <= 0)
        {
            jumpTo (value);
            return;
        }

        target = value;
        remaining = stepsPerRamp;
        step = (target - current) / static_cast<float> (remaining);
    }

    float next()
    {
        if (remaining <= 0)
            return target;

        --remaining;
        current = remaining > 0 ? current + step : target;
        return current;
    }

    bool isRamping() const { return remaining > 0; }
    float currentValue() const { return remaining > 0 ? current : target; }
    float targetValue() const { return target; }
    int remainingSteps() const { return remaining; }

    // Fills out[0..n) with the next n values; equivalent to n calls of next().
    void fill (float* out, int n)
    {
        int i = 0;
        for (; i < n && remaining > 0; ++i)
            out[i] = next();
        std::fill (out + i, out + n, target);
    }

private:
    static bool nearlyEqual (float a, float b)
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;
        const float diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
               || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int stepsPerRamp = 0;
};
} // namespace tessdsp
