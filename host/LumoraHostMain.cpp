/*
 * Installs the interrupt handlers, starts JUCE, turns the arguments after the program name into
 * strings and returns the tool's exit code.
 */
#include "standin/InterruptCleanup.h"
#include "standin/LumoraHostTool.h"

#include <iostream>
#include <unistd.h>

int main (int argc, char* argv[])
{
    QMA::InterruptCleanup::install();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return QMA::LumoraHostTool::run (args, std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}
