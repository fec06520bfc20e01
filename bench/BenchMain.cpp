/*
 * Runs the registered benchmarks, unless the sole argument asks for one editor opening, which is
 * handled before the benchmark library parses the arguments.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/EditorOpenBench.h"

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], LumoraBench::openEditorOnceArgument) == 0)
        return LumoraBench::openEditorOnce();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
