# Shared by ./run web and ./run-tests: installs what the web build needs and
# builds the page into build-web/site from the native build in build/.
# Sourced after scripts/setup.sh, from the top of the tree.

xmas_web_install() {
  xmas_install_packages scripts/web-packages.txt
  # npm comes with some Node.js installs; Debian's where there is none.
  command -v npm >/dev/null || xmas_install_packages <(printf 'nodejs\nnpm\n')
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

# Serves the built site on this machine as a static host would, with its
# precompressed files.
xmas_web_serve() {
  exec node platform/web/serve.mjs build-web/site 8000
}

# The browser test of the web build against the headless host's frames.
# Where Chromium or npm cannot be installed (not root, not installed), it is
# skipped with a message saying so. XMAS_CHROMIUM names another Chromium.
xmas_web_test() {
  local missing
  missing=$(xmas_missing_packages scripts/web-packages.txt)
  command -v npm >/dev/null || missing="$missing nodejs npm"
  missing=$(echo $missing)
  if [[ -n "$missing" && $(id -u) -ne 0 ]]; then
    echo "SKIPPED: the web build's browser test needs $missing (install with: sudo apt-get install $missing)"
    return 0
  fi
  xmas_web_install
  xmas_web_build
  node platform/web/tests/web_test.mjs --site build-web/site --run-dir build/run \
    --recorder build/xmasdemo-record --node-modules build-web/node/node_modules \
    --chromium "${XMAS_CHROMIUM:-$(command -v chromium)}"
}
