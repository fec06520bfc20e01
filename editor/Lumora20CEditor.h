#pragma once

#include "editor/BaseEditor.h"

namespace QMA
{
class Lumora20CProcessor;

/** The product's panel: three switches, eight knobs and the VU meter over the art, each bound
    to its parameter. Holding the right button on Input or Output links the two knobs, so
    that turning one moves the other the opposite way. */
class Lumora20CEditor : public BaseEditor
{
public:
    explicit Lumora20CEditor (Lumora20CProcessor& productProcessor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lumora20CEditor)
};

} // namespace QMA
