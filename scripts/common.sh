# Shared by scripts/run and scripts/test: installs the Debian packages the
# project needs that are missing, then configures and builds a preset.
# shellcheck shell=bash

TAVRISK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

TAVRISK_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-webengine-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-zenhei qt6-translations-l10n
  xvfb xauth
  desktop-file-utils appstream dpkg-dev file x11-utils systemd
)
# scripts/lint's tools; scripts/fuzz's compiler and its libFuzzer runtime.
TAVRISK_LINT_PACKAGES=(clang-format clang-tidy)
TAVRISK_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

tavrisk_install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      cat >&2 <<EOF
scripts/$(basename "$0"): these Debian packages are missing: ${missing[*]}
Installing them needs root, and sudo is not installed. Either run this script
once as root, or install sudo and allow yourself to use it, then run it again:
  su -c 'apt-get install sudo && adduser $(id -un) sudo'   (then log in again)
EOF
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

tavrisk_build() {
  local preset=$1
  cmake --preset "$preset" -S "$TAVRISK_ROOT" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
}
