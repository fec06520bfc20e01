#!/usr/bin/env bash
# Set-up, build and the whole test suite, from a fresh Debian 12 machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/tools/install-deps.sh"
"$root/tools/build.sh" "$root/build"
# Every selection fails when it matches no test, so a renamed suite cannot drop out of a run unseen.
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 900)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/):
# the unit tests, the bundles loaded by a host and the Standalone under Xvfb. Any report fails its
# test; the only leaks and reports let through lie wholly inside JUCE's code
# (tools/lsan-suppressions.txt, tools/ubsan-suppressions.txt).
# RelWithDebInfo, not Release: JUCE adds no -O3 of its own there, so the sanitizer's -O1 holds.
"$root/tools/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_SANITIZER=address,undefined \
    -DLUMORA_BUILD_BENCHMARKS=OFF
(cd "$root/build-asan" \
    && ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1" \
        LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt:print_suppressions=0" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tools/ubsan-suppressions.txt" \
        ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 900)

# The Input/Output link once more under ThreadSanitizer: host automation and the link on two threads.
LUMORA_TARGETS=lumora_tests "$root/tools/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMORA_SANITIZER=thread -DLUMORA_BUILD_BENCHMARKS=OFF
(cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1" ctest --output-on-failure --no-tests=error -R "ParameterLink" --timeout 900)

# The engine's test program once more with its plain two-lane form (the one non-SSE2 targets
# build), which must give the same bits: the golden fingerprints and every engine test.
LUMORA_TARGETS=lumora_engine_tests "$root/tools/build.sh" "$root/build-scalar" -DLUMORA_SCALAR_PAIRS=ON -DLUMORA_BUILD_BENCHMARKS=OFF
(cd "$root/build-scalar" && ctest --output-on-failure --no-tests=error -j"$(nproc)" -L '^engine$' --timeout 900)
