# SPDX-License-Identifier: MIT
# What the install and package tests share. Sourced, not run.

# Skips the test (ctest's code 77) when one of the tools it names is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/test-packages.txt)"
      exit 77
    fi
  done
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# A scratch folder, removed when the test ends.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
