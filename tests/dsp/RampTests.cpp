#include "dsp/Ramp.h"

#include <gtest/gtest.h>

using tessdsp::LinearRamp;

TEST (LinearRamp, ReachesItsTargetLinearlyIn50Milliseconds)
{
    LinearRamp ramp;
    ramp.reset (48000.0);
    ramp.jumpTo (0.5f);
    ramp.setTarget (1.0f);
    ASSERT_EQ (ramp.remainingSteps(), 2400);

    float previous = 0.5f;
    for (int i = 1; i < 2400; ++i)
    {
        const float value = ramp.next();
        EXPECT_NEAR (value - previous, 0.5f / 2400.0f, 1.0e-6f) << "step " << i;
        EXPECT_NEAR (value, 0.5f + 0.5f * static_cast<float> (i) / 2400.0f, 5.0e-5f) << "step " << i;
        previous = value;
    }
    // The last step lands exactly on the target, absorbing the rounding of the steps.
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_FALSE (ramp.isRamping());
}

TEST (LinearRamp, FollowsTheSmoothedValueRules)
{
    LinearRamp ramp;

    // Before any reset there are no steps: a new target is taken at once.
    ramp.setTarget (0.7f);
    EXPECT_EQ (ramp.next(), 0.7f);

    // A target equal within float tolerance is ignored and does not restart the ramp.
    ramp.reset (1000.0); // 50 steps
    ramp.setTarget (0.2f);
    EXPECT_EQ (ramp.remainingSteps(), 50);
    ramp.next();
    ramp.setTarget (0.2f + 1.0e-9f);
    EXPECT_EQ (ramp.remainingSteps(), 49);

    // A new target mid-ramp restarts from the current value with a full ramp.
    ramp.setTarget (1.0f);
    EXPECT_EQ (ramp.remainingSteps(), 50);

    // fill() gives exactly the values of repeated next() calls.
    LinearRamp copy = ramp;
    float filled[80];
    ramp.fill (filled, 80);
    for (float value : filled)
        EXPECT_EQ (value, copy.next());

    // A zero sample rate gives no steps: targets jump.
    ramp.reset (0.0);
    ramp.setTarget (0.1f);
    EXPECT_EQ (ramp.next(), 0.1f);
}
