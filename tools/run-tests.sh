#!/usr/bin/env bash
# Set-up, build and the whole test suite, from a fresh Debian 12 machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/tools/install-deps.sh"
"$root/tools/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)" --timeout 900)

# The Input/Output link once more under ThreadSanitizer: host automation and the link on two threads.
LUMORA_TARGETS=lumora_tests "$root/tools/build.sh" "$root/build-tsan" -DLUMORA_SANITIZER=thread -DLUMORA_BUILD_BENCHMARKS=OFF
(cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1" ctest --output-on-failure -R "ParameterLink" --timeout 900)
