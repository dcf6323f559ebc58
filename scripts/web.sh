# Shared by ./run web and ./run-tests: installs what the web build needs and
# builds the page into build-web/site from the native build in build/.
# Sourced after scripts/setup.sh, from the top of the tree.

xmas_web_install() {
  local lists=(scripts/web-packages.txt) extra=()
  command -v npm >/dev/null || extra=(nodejs npm)
  xmas_install_packages "${lists[@]}"
  if ((${#extra[@]})); then
    local missing=()
    local pkg
    for pkg in "${extra[@]}"; do
      dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if ((${#missing[@]})); then
      xmas_install_packages <(printf '%s\n' "${missing[@]}")
    fi
  fi
}

# The JavaScript packages, from the lockfile, installed once per lockfile.
xmas_web_npm() {
  local dir=build-web/node
  mkdir -p "$dir"
  if ! cmp -s platform/web/package-lock.json "$dir/installed-lock.json"; then
    cp platform/web/package.json platform/web/package-lock.json "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp platform/web/package-lock.json "$dir/installed-lock.json"
  fi
}

xmas_web_build() {
  xmas_web_npm
  # Debian's emcc needs Debian's JavaScript modules, wherever the node on
  # the PATH comes from.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S platform/web -B build-web -DCMAKE_BUILD_TYPE=Release \
    -DXMAS_NATIVE_BUILD="$PWD/build" \
    -DXMAS_LIBOPENMPT_WORKLET="$PWD/build-web/node/node_modules/chiptune3/libopenmpt.worklet.js" >/dev/null
  cmake --build build-web -j "$(nproc)"
}
