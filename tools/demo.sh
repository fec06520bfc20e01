#!/usr/bin/env bash
# Set-up, build, and a short generated signal rendered through the plug-in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/tools/install-deps.sh"
"$root/tools/build.sh" "$root/build"

out="$root/build/demo"
mkdir -p "$out"
# Four seconds of a plucked A2 chord with a little noise, stereo, 48 kHz.
sox -n -r 48000 -c 2 -b 24 "$out/demo-in.wav" synth 4 pluck A2 pluck E3 pluck A3 pluck C#4 \
    synth 4 pinknoise mix vol 0.5 fade 0 4 0.5 remix 1 1
"$root/build/host/lumora-host" render "$out/demo-in.wav" "$out/demo-out.wav" --program "Smooth Organ"
echo "Rendered: $out/demo-out.wav (input: $out/demo-in.wav)"
