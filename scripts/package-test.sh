#!/usr/bin/env bash
# Builds the Debian package of build/ (or $BRAMWICK_BUILD_DIR), checks it with lintian and against
# what a Debian package of a desktop application holds, unpacks it into a temporary root and
# starts the installed programs from there, with no help from the build tree.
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
fail() { echo "package: $*" >&2; exit 1; }

# Lintian: no error and no warning. A warning that is right for this package would be excused
# here with --suppress-tags and its reason; none is.
status=0
report=$(lintian --no-cfg --fail-on error,warning "$deb" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  tags=$(grep -E '^[EW]: ' <<<"$report" || true)
  fail "lintian${tags:+:$'\n'$tags}${tags:- did not run ($status): $report}"
fi

# What `apt install` would place under /, here under a temporary root.
dpkg-deb -x "$deb" "$dest"
version=$(dpkg-deb -f "$deb" Version)
installed_kb=$(dpkg-deb -f "$deb" Installed-Size)
[ "$installed_kb" -lt 15360 ] || fail "installed size ${installed_kb} KiB, above 15 MiB (unstripped binaries?)"
for program in Bramwick bramwick-cli bwengine; do
  [ -x "$dest/usr/bin/$program" ] || fail "$program missing"
  [ -f "$dest/usr/share/man/man1/$program.1.gz" ] || fail "manual page of $program missing"
  page=$(man -l "$dest/usr/share/man/man1/$program.1.gz" 2>/dev/null)
  grep -q "^NAME" <<<"$page" || fail "manual page of $program does not read"
done
lib="$dest/usr/lib/bramwick/libbwengine.so"
[ -f "$lib" ] || fail "the engine library is not in the private folder /usr/lib/bramwick"
[ -z "$(find "$dest/usr/lib" -maxdepth 1 -name '*.so*')" ] || fail "a library in the public /usr/lib"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
! grep -qE 'postinst|postrm|preinst|prerm|triggers' <<<"$control" || fail "maintainer scripts or triggers (ldconfig?)"
# Stripped and hardened (Debian's dpkg-buildflags): full RELRO with immediate binding, PIE
# programs, the stack protector and fortified libc calls.
# (readelf's answers are read whole: grep -q would stop it half-way, a failure under pipefail.)
for f in "$dest/usr/bin/Bramwick" "$dest/usr/bin/bramwick-cli" "$dest/usr/bin/bwengine" "$lib"; do
  name=${f#"$dest"}
  sections=$(readelf -S -W "$f"); segments=$(readelf -l -W "$f"); dynamic=$(readelf -d -W "$f")
  symbols=$(readelf --dyn-syms -W "$f"); header=$(readelf -h "$f")
  ! grep -q '\.debug_\|\.symtab' <<<"$sections" || fail "$name is not stripped"
  grep -q GNU_RELRO <<<"$segments" || fail "$name lacks RELRO"
  grep -q 'BIND_NOW\|FLAGS_1.*NOW' <<<"$dynamic" || fail "$name lacks immediate binding"
  grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$name lacks the stack protector"
  grep -q ' __[a-z]*_chk@' <<<"$symbols" || fail "$name lacks fortified libc calls"
  grep -q 'Type: *DYN' <<<"$header" || fail "$name is not position-independent"
  [ "$f" = "$lib" ] || grep -q 'RUNPATH.*\[\$ORIGIN/../lib/bramwick\]' <<<"$dynamic" ||
    fail "$name does not look for the engine library in /usr/lib/bramwick"
done
doc="$dest/usr/share/doc/bramwick"
[ "$(head -1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright is not machine-readable"
for licence in LicenseRef-proprietary Expat Unicode-DFS-2016; do
  grep -q "^License: $licence" "$doc/copyright" || fail "copyright does not name $licence"
done
[ "$(zcat "$doc/changelog.gz" | sed -n '1s/^bramwick (\([^)]*\)).*/\1/p')" = "$version" ] || fail "changelog.gz does not start with $version"
[ ! -e "$dest/usr/share/bramwick/forms" ] || fail "the blank official forms must not be shipped"
[ -f "$dest/usr/share/bramwick/IMM5257.schema.json" ] || fail "resources missing"
desktop="$dest/usr/share/applications/ca.bramwick.Bramwick.desktop"
grep -qx 'Exec=Bramwick %F' "$desktop" && grep -qx 'MimeType=application/pdf;' "$desktop" ||
  fail "the desktop entry does not open PDFs with Bramwick"
[ -f "$dest/usr/share/icons/hicolor/scalable/apps/ca.bramwick.Bramwick.svg" ] || fail "icon missing"
metainfo="$dest/usr/share/metainfo/ca.bramwick.Bramwick.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo does not validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
grep -q '<summary xml:lang="zh_CN">' "$metainfo" && grep -q '<p xml:lang="zh_CN">' "$metainfo" ||
  fail "metainfo has no Chinese summary and description"
! grep -q '<url\|<image>' "$metainfo" || fail "metainfo names addresses (nothing is published yet)"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in libqt6widgets6 libqt6svg6 qt6-qpa-plugins; do
  case ", $depends," in *", $p"[\ ,]*) ;; *) fail "Depends lacks $p: $depends" ;; esac
done
for p in xdg-utils qt6-translations-l10n; do
  case ", $recommends," in *", $p"[\ ,]*) ;; *) fail "Recommends lacks $p: $recommends" ;; esac
done

# The installed programs, with a fresh home and without BRAMWICK_RESOURCES.
run() { env -u BRAMWICK_RESOURCES HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" "$@"; }
for program in Bramwick bramwick-cli bwengine; do
  said=$(run "$dest/usr/bin/$program" --version)
  [[ "$said" == "$program $version" || "$said" == "$program $version "* ]] || fail "installed $program --version: $said"
done
cases=$(run "$dest/usr/bin/bramwick-cli" cases) && grep -q '"C11-张三家庭"' <<<"$cases" || fail "installed bramwick-cli cases"
schema=$(run "$dest/usr/bin/bwengine" schema "$forms/imm5257e.pdf") &&
  grep -q '"form1.Page3.BackgroundInfo.Choice\[1\]"' <<<"$schema" || fail "installed bwengine schema"
# The archive holds passport numbers and addresses: what the installed bramwick-cli creates there
# (the sample archive above, a filled form) only its owner can read.
archive="$home/data/Bramwick/客户档案"
mkdir -p "$home/data/Bramwick/forms" && cp "$forms/imm5257e.pdf" "$home/data/Bramwick/forms/"
run "$dest/usr/bin/bramwick-cli" fill "$archive/C11-张三家庭/李梅" >/dev/null 2>&1 || fail "installed bramwick-cli fill"
while IFS= read -r -d '' f; do
  [ "$(stat -c %a "$f")" = 700 ] || fail "folder $f is not private: $(stat -c %a "$f")"
done < <(find "$archive" -type d -print0)
while IFS= read -r -d '' f; do
  [ "$(stat -c %a "$f")" = 600 ] || fail "file $f is not private: $(stat -c %a "$f")"
done < <(find "$archive" -type f ! -name '.bramwick.lock*' -print0)
ls "$archive/C11-张三家庭/李梅"/IMM5257_*_v1.pdf >/dev/null || fail "installed bramwick-cli fill made no version"

echo "package: $(basename "$deb"): lintian clean, $(( $(stat -c %s "$deb") / 1024 )) KiB, ${installed_kb} KiB installed; installs and runs (Depends: $depends)"
