# Shared by the scripts: installs the Debian packages the project needs that
# are missing (names chosen by Debian release where they differ), then
# configures and builds a preset.
# shellcheck shell=bash

TAVRISK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The Debian release: VERSION_ID 12 (bookworm) or 13 (trixie).
TAVRISK_DEBIAN_VERSION=$(. /etc/os-release && echo "${VERSION_ID:-}")

# The major version of the release's default clang (14 on Debian 12, 19 on
# 13): the package clang depends on clang-N, and the fuzzers' runtime must be
# the same N.
tavrisk_clang_major() {
  local major
  major=$({ apt-cache depends clang 2>/dev/null || true; } | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  if [ -z "$major" ]; then
    case "$TAVRISK_DEBIAN_VERSION" in
      12) major=14 ;;
      *) major=19 ;;
    esac
  fi
  echo "$major"
}

TAVRISK_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-webengine-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-zenhei qt6-translations-l10n
  xvfb xauth
  # a headless compositor and Qt's Wayland platform, for the window's tests on Wayland
  weston qt6-wayland
  desktop-file-utils appstream dpkg-dev file x11-utils lintian systemd
)
# scripts/lint's tools; scripts/fuzz's compiler and its libFuzzer runtime;
# scripts/test-debian13's root maker.
TAVRISK_LINT_PACKAGES=(clang-format clang-tidy)
TAVRISK_FUZZ_PACKAGES=(clang "libclang-rt-$(tavrisk_clang_major)-dev")
TAVRISK_ROOT_PACKAGES=(debootstrap)

# The main archive this machine's apt uses (a one-line or a deb822 source for
# the host's own release), else Debian's redirector.
tavrisk_debian_mirror() {
  local codename uri
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  shopt -s nullglob
  local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  local sources=(/etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  uri=$(cat /dev/null "${lists[@]}" 2>/dev/null | awk -v suite="$codename" '
    $1 == "deb" {
      i = 2
      if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == suite) { print $i; exit }
    }')
  if [ -z "$uri" ] && [ ${#sources[@]} -gt 0 ]; then
    uri=$(cat "${sources[@]}" | awk -v suite="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        uris = ""; match_suite = 0; enabled = 1
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
          if ($i ~ /^Suites:/) { n = split(substr($i, 8), s, /[ \t]+/); for (j = 1; j <= n; j++) if (s[j] == suite) match_suite = 1 }
          if ($i ~ /^Enabled:[ \t]*no/) enabled = 0
        }
        if (uris != "" && match_suite && enabled) { split(uris, u, /[ \t]+/); print u[1]; exit }
      }')
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# Stops, saying what to do, when this user cannot install packages: sudo
# missing, or sudo present but not allowed to this user (found out before
# sudo asks for a password it would then refuse).
tavrisk_check_sudo() {
  local name script
  name=$(id -un)
  script="scripts/$(basename "$0")"
  if ! command -v sudo >/dev/null 2>&1; then
    cat >&2 <<EOF
$script: these Debian packages are missing: $*
Installing them needs root, and sudo is not installed. Either run this script
once as root, or install sudo and allow yourself to use it, then log in again
and run it again:
  su - -c 'apt-get install sudo && adduser $name sudo'
EOF
    exit 1
  fi
  # Allowed without a password (or a password given a moment ago), or a
  # member of Debian's sudo group, whom sudo will ask for the password.
  if sudo -n true 2>/dev/null || id -nG | tr ' ' '\n' | grep -qx sudo; then
    return 0
  fi
  if id -nG "$name" | tr ' ' '\n' | grep -qx sudo; then
    cat >&2 <<EOF
$script: these Debian packages are missing: $*
You were added to the group sudo, but this session started before that:
log out and in again (or start a new login with 'su - $name'), then run it
again.
EOF
    exit 1
  fi
  cat >&2 <<EOF
$script: these Debian packages are missing: $*
Installing them needs root, and $name may not use sudo. Either run this
script once as root, or allow yourself to use sudo, then log in again and run
it again:
  su - -c 'adduser $name sudo'
(If sudo allows you by another rule, run 'sudo -v' first, then this script.)
EOF
  exit 1
}

# One line per step; apt's own output goes to a log, shown in part and named
# when a step fails.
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
    tavrisk_check_sudo "${missing[@]}"
    sudo=(sudo)
  fi
  local log="$TAVRISK_ROOT/build/install-packages.log"
  mkdir -p "$TAVRISK_ROOT/build"
  : >"$log"
  echo "Installing ${#missing[@]} missing Debian packages and what they need (log: $log):"
  echo "  ${missing[*]}"
  echo "  updating the package lists"
  if ! "${sudo[@]}" apt-get update >>"$log" 2>&1; then
    tail -n 15 "$log" >&2
    echo "scripts/$(basename "$0"): apt-get update failed; its whole output: $log" >&2
    exit 1
  fi
  echo "  downloading and installing (a few minutes the first time)"
  if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
    "${missing[@]}" >>"$log" 2>&1; then
    tail -n 15 "$log" >&2
    echo "scripts/$(basename "$0"): installing the packages failed; its whole output: $log" >&2
    exit 1
  fi
  echo "  installed"
}

tavrisk_build() {
  local preset=$1
  cmake --preset "$preset" -S "$TAVRISK_ROOT" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
}
