#!/usr/bin/env bash
# Builds the Debian package of build/ (or $BRAMWICK_BUILD_DIR), unpacks it into a temporary root and
# starts the installed bramwick-cli and bwengine from there, with no help from the build tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRAMWICK_BUILD_DIR:-$root/build}"
forms="${BRAMWICK_FORMS_DIR:-$root/.cache/forms}"
out="$build/package"
rm -rf "$out" && mkdir -p "$out"
(cd "$build" && cpack -B "$out" >/dev/null)
deb=$(ls "$out"/bramwick_*.deb)
dest=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$dest" "$home"' EXIT
# What `apt install` would place under /, here under a temporary root.
dpkg-deb -x "$deb" "$dest"
fail() { echo "package: $*" >&2; exit 1; }
[ -x "$dest/usr/bin/Bramwick" ] && [ -x "$dest/usr/bin/bramwick-cli" ] && [ -x "$dest/usr/bin/bwengine" ] || fail "programs missing"
[ -f "$dest/usr/share/bramwick/IMM5257.schema.json" ] || fail "resources missing"
[ ! -e "$dest/usr/share/bramwick/forms" ] || fail "the blank official forms must not be shipped"
[ -f "$dest/usr/share/applications/ca.bramwick.Bramwick.desktop" ] || fail "desktop entry missing"
[ -f "$dest/usr/share/icons/hicolor/scalable/apps/ca.bramwick.Bramwick.svg" ] || fail "icon missing"
appstreamcli validate --no-net "$dest/usr/share/metainfo/ca.bramwick.Bramwick.metainfo.xml" >/dev/null || fail "metainfo does not validate"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libqt6widgets6*) ;; *) fail "dependencies lack Qt: $depends" ;; esac
# The installed programs, with a fresh home and without BRAMWICK_RESOURCES.
run() { env -u BRAMWICK_RESOURCES HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" "$@"; }
run "$dest/usr/bin/bramwick-cli" cases | grep -q '"C11-张三家庭"' || fail "installed bramwick-cli cases"
run "$dest/usr/bin/bwengine" schema "$forms/imm5257e.pdf" | grep -q '"form1.Page3.BackgroundInfo.Choice\[1\]"' || fail "installed bwengine schema"
echo "package: $(basename "$deb") installs and runs (Depends: $depends)"
