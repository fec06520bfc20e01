#!/usr/bin/env bash
# Fetches the typeface the editor embeds: Source Sans Pro Regular (OpenType, CFF) from the
# npm package source-sans-pro 3.6.0 (SIL Open Font License 1.1), pinned by version and by
# the SHA-256 of the tarball and of the font file. Nothing of it is committed.
#
# Usage: tools/fetch-font.sh [DEST_DIR]     (default: <repo>/.deps/source-sans-pro-3.6.0)
# Leaves DEST_DIR/source_sans_pro.otf and DEST_DIR/LICENSE.md. Does nothing when both are
# already there with the pinned hash.
set -euo pipefail

readonly PACKAGE="source-sans-pro"
readonly VERSION="3.6.0"
readonly TARBALL_SHA256="973d2f284b249f194885e58a56dd1e780ea0d8d1a6387a4d6e54175005e0d6c2"
readonly FONT_SHA256="7134d229b15cdd0827376d8a24f6f531f616eb1b3fecd16e1cf8a86d0bf6bc51"
readonly FONT_IN_PACKAGE="package/OTF/SourceSansPro-Regular.otf"
readonly LICENCE_IN_PACKAGE="package/LICENSE.md"

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="${1:-$repo_root/.deps/$PACKAGE-$VERSION}"

fail() { echo "fetch-font: $*" >&2; exit 1; }

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

font_is_in_place() {
    [ -f "$dest/source_sans_pro.otf" ] && [ -f "$dest/LICENSE.md" ] \
        && [ "$(sha256_of "$dest/source_sans_pro.otf")" = "$FONT_SHA256" ]
}

if font_is_in_place; then exit 0; fi

command -v npm >/dev/null 2>&1 || fail "npm is not installed (tools/install-deps.sh installs it)"

mkdir -p "$(dirname "$dest")"
work="$(mktemp -d "$(dirname "$dest")/.fetch-font.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "fetch-font: npm pack $PACKAGE@$VERSION" >&2
(cd "$work" && npm pack --silent "$PACKAGE@$VERSION" >/dev/null) \
    || fail "npm could not fetch $PACKAGE@$VERSION (no network or registry?)"

tarball="$work/$PACKAGE-$VERSION.tgz"
[ -f "$tarball" ] || fail "npm left no $PACKAGE-$VERSION.tgz"
[ "$(sha256_of "$tarball")" = "$TARBALL_SHA256" ] \
    || fail "$PACKAGE-$VERSION.tgz has SHA-256 $(sha256_of "$tarball"), expected $TARBALL_SHA256"

tar -xzf "$tarball" -C "$work" "$FONT_IN_PACKAGE" "$LICENCE_IN_PACKAGE" \
    || fail "the tarball lacks $FONT_IN_PACKAGE or $LICENCE_IN_PACKAGE"
[ "$(sha256_of "$work/$FONT_IN_PACKAGE")" = "$FONT_SHA256" ] || fail "the font file's SHA-256 does not match"

staged="$work/out"
mkdir -p "$staged"
cp "$work/$FONT_IN_PACKAGE" "$staged/source_sans_pro.otf"
cp "$work/$LICENCE_IN_PACKAGE" "$staged/LICENSE.md"

# Several builds may fetch at once: a build that finished first wins, and the rename makes the
# folder appear complete or not at all.
if font_is_in_place; then exit 0; fi
rm -rf "$dest.old"
[ -d "$dest" ] && mv "$dest" "$dest.old"
mv "$staged" "$dest" || { [ -f "$dest/source_sans_pro.otf" ] || fail "could not place the font in $dest"; }
rm -rf "$dest.old"
echo "fetch-font: $dest/source_sans_pro.otf" >&2
