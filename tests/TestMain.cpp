#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's message manager and desktop exist for the whole run, as in a host. The tests run
// without a display whatever the session has: on a desktop JUCE would open real menus and
// boxes, and on a bare X server (no window manager) the first box raises an X error that
// Xlib's default handler answers by ending the process (JUCE installs its own handler only in
// a JUCE application). Tests that need a window run in their own programs under a virtual
// display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    unsetenv ("DISPLAY");
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
