#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a
# user see: the files in their places, valid desktop entry, metadata and man
# pages, icons of the right sizes, and installed programs that find their
# data with no option when started from a folder that holds none. Then the
# package is built and the uninstall target takes away exactly what the
# install put. The prefix has a space in its name, as home folders may.
#
#   install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(realpath "$1") app_id=$2

source "$(dirname "$0")/test_common.sh"
require_tools desktop-file-validate appstreamcli man cpack
prefix="$work/a prefix"

# The install writes the build's manifest: the user's own install is put
# back as it was when the test ends.
manifest=$build/install_manifest.txt
[[ -f $manifest ]] && cp "$manifest" "$work/users-manifest"
restore_manifest() {
  if [[ -f $work/users-manifest ]]; then cp "$work/users-manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore_manifest EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/xmasdemo bin/xmasdemo-record; do
  [[ -x $prefix/$file ]] || fail "$file is not installed"
done
# Every data file, the same bytes as in the run directory, and nothing more.
diff -r "$build/run" "$prefix/share/xmasdemo" >/dev/null || fail "share/xmasdemo differs from the run directory"

desktop=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
# The menu starts the installed program by its path, whatever PATH holds.
grep -qxF "Exec=\"$prefix/bin/xmasdemo\"" "$desktop" || fail "the desktop entry does not start $prefix/bin/xmasdemo"
grep -q '^Categories=Game;' "$desktop" || fail "the desktop entry is not in the Game menu"

metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "the AppStream metadata are not valid"
# The newest release named in the metadata is the version the program tells.
version=$("$prefix/bin/xmasdemo" --version)
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[[ $version == "xmasdemo $release" ]] || fail "metadata release $release, program says \"$version\""

for size in 32 64 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [[ -f $icon ]] || fail "no ${size} px icon"
  # A PNG's width and height: big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -j16 -N8 --endian=big -tu4 "$icon")
  [[ $w == "$size" && $h == "$size" ]] || fail "the ${size} px icon is ${w}x${h}"
done

# Each man page renders with no warning from the formatter.
for program in xmasdemo xmasdemo-record; do
  page=$prefix/share/man/man6/$program.6.gz
  [[ -f $page ]] || fail "no man page for $program"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man page of $program: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q "^NAME" || fail "man page of $program shows no NAME"
done

# Run from an empty folder, the installed programs find their data in
# share/xmasdemo. The recorder's show (device 5, the exit entry, the
# credits and the greeting) reads most of the data files, and its trace is
# the build's own program's, frame for frame.
mkdir "$work/empty"
cd "$work/empty"
printf '4.5 5\n21 Down\n21.3 Down\n21.6 Down\n22 Enter\n' > "$work/exit.keys"
"$prefix/bin/xmasdemo" --help | grep -qF "read from $prefix/share/xmasdemo" ||
  fail "the installed xmasdemo does not read share/xmasdemo"
"$prefix/bin/xmasdemo-record" --keys "$work/exit.keys" --out "$work/installed" >"$work/installed.out" ||
  fail "the installed recorder ended with code $?"
grep -q "Merry Christmas" "$work/installed.out" || fail "the installed show did not end on its greeting"
"$build/xmasdemo-record" --keys "$work/exit.keys" --out "$work/built" >/dev/null
cmp -s "$work/installed/trace.txt" "$work/built/trace.txt" || fail "the installed show differs from the build's"
[[ -z $(ls -A "$work/empty") ]] || fail "a program wrote into the folder it was started from"

# Building the package leaves the install's manifest alone; uninstalling
# leaves the prefix as empty as it was.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
  fail "uninstall: $(cat "$work/uninstall.log")"
left=$(cd "$prefix" && find . -mindepth 1)
[[ -z $left ]] || fail "uninstall left in the prefix: $left"
echo "installed, checked and uninstalled in $prefix"
