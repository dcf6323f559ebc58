# Shared by ./run and ./run-tests: installs missing Debian packages, then
# configures and builds into the given build directory. Sourced, not run.

xmas_missing_packages() {
  local list missing=()
  for list in "$@"; do
    while read -r pkg; do
      [[ -z "$pkg" || "$pkg" == \#* ]] && continue
      dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < "$list"
  done
  echo "${missing[@]}"
}

xmas_install_packages() {
  local missing
  missing=$(xmas_missing_packages "$@")
  [[ -z "$missing" ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing
}

# The build's progress lines ("[ 42%] Building ...") as one line that
# rewrites itself on a terminal, and not at all in a log; everything else
# (warnings, errors) is shown as it comes.
xmas_short_progress() {
  local tty=0 width=80
  if [[ -t 1 ]]; then
    tty=1
    width=$(tput cols 2>/dev/null || echo 80)
    ((width >= 20)) || width=80
  fi
  awk -v tty="$tty" -v width="$width" '
    /^\[ *[0-9]+%\]/ {
      if (tty) { printf "\r\033[K%s", substr($0, 1, width - 1); shown = 1; fflush() }
      next
    }
    { if (shown) { printf "\r\033[K"; shown = 0 } print; fflush() }
    END { if (shown) printf "\r\033[K" }'
}

# xmas_configure DIR [cmake options...]
xmas_configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
}

# xmas_compile DIR [targets...]: all targets when none are named.
xmas_compile() {
  local dir=$1 start=$SECONDS
  shift
  local targets=()
  (($# > 0)) && targets=(--target "$@")
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}" 2>&1 | xmas_short_progress
  echo "Built ${*:-everything} in $dir/ ($((SECONDS - start)) s)"
}

# xmas_build DIR [cmake options...]: configures and builds everything.
xmas_build() {
  xmas_configure "$@"
  xmas_compile "$1"
}
