/*
 * Checks that a default-constructed DSP object reports 32 samples of latency.
 */
#include <gtest/gtest.h>
#include "dsp/Lumora20CDsp.h"

TEST (Smoke, EngineReportsLatency)
{
    QMA::Lumora20CDsp dsp;
    EXPECT_EQ (dsp.latencySamples, 32);
}
