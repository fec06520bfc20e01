#pragma once

#include "dsp/BaseDsp.h"

namespace QMA
{

// Placeholder engine: passes audio through until the valve model lands.
class Lumora20CDsp : public BaseDsp
{
public:
    Lumora20CDsp() { latencySamples = 32; }

    void prepare (double, int, int, int) override {}
    void setParameter (int, float) override {}
    void process (int, float**, float**) override {}
    void process (int, double**, double**) override {}
    void processBypassed (int, float**, float**) override {}
    void processBypassed (int, double**, double**) override {}
    double getMeterValue (int) override { return 0.0; }
};

} // namespace QMA
