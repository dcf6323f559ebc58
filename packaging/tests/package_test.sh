#!/usr/bin/env bash
# Makes the Debian package and checks it as apt would take it: its name and
# version, that it holds the installed files under /usr and nothing else,
# and that it depends on the Debian package of every library the programs
# load, so that `apt install ./xmasdemo_*.deb` brings what they need; and as
# Debian would, with lintian, which must find no error and no warning.
#
#   package_test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$(realpath "$1") app_id=$2 version=$3

source "$(dirname "$0")/test_common.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog objdump lintian

cpack --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$work/xmasdemo_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work")"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == xmasdemo && $(field Version) == "$version" ]] ||
  fail "package $(field Package) $(field Version)"
[[ $(field Section) == x11 ]] || fail "section $(field Section)"
# The changelog's latest entry is this version.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/xmasdemo/changelog.gz | gzip -d > "$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
  fail "the changelog's latest entry is not $version: $(head -1 "$work/changelog")"

lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"

# The contents: the files of an install into /usr, no more and no fewer.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort > "$work/contents"
cmake --install "$build" --prefix "$work/usr" --component xmasdemo >/dev/null
(cd "$work" && find usr -type f -o -type l | sort) > "$work/installed"
diff "$work/installed" "$work/contents" || fail "the package holds other files than an install"
# The menu entry names the program where the package puts it.
dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$app_id.desktop" | grep -qx 'Exec=/usr/bin/xmasdemo' ||
  fail "the desktop entry does not start /usr/bin/xmasdemo"
for file in usr/bin/xmasdemo usr/bin/xmasdemo-record usr/share/xmasdemo/DRIVER.MSE \
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
  "usr/share/icons/hicolor/32x32/apps/$app_id.png" usr/share/man/man6/xmasdemo.6.gz usr/share/doc/xmasdemo/copyright \
  usr/share/doc/xmasdemo/changelog.gz; do
  grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done

# Each library that a program loads belongs to a Debian package that the
# package depends on.
depends=$(field Depends)
for program in xmasdemo xmasdemo-record; do
  for library in $(objdump -p "$build/$program" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && !found { print $NF; found = 1 }')
    [[ -n $path ]] || fail "$program loads $library, which is not installed here"
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null ||
      dpkg -S "/usr$path" 2>/dev/null || true)
    owner=${owner%%:*}
    [[ -n $owner ]] || fail "no Debian package holds $path"
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
      fail "$program loads $library from $owner, which the package does not depend on: $depends"
  done
done

# apt takes the package as it stands: its dependencies are met here.
if command -v apt-get >/dev/null; then
  apt-get install --simulate --no-install-recommends "$deb" > "$work/apt.log" 2>&1 ||
    fail "apt would not install it: $(cat "$work/apt.log")"
  grep -q "^Inst xmasdemo " "$work/apt.log" || fail "apt would not install it: $(cat "$work/apt.log")"
fi
echo "$(basename "$deb"), $(stat -c %s "$deb") bytes; depends on $depends"
