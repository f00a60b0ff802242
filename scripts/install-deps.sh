#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need;
# with --fuzz also clang and its fuzzer runtime, which only `make fuzz` uses.
# Idempotent: packages already present are skipped, and `apt-get update`
# runs only when something must be installed. Installing needs root or sudo;
# without either it names the command to run as root and fails.
set -euo pipefail

usage() { echo "usage: $0 [--fuzz]" >&2; exit 2; }

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache make pkg-config git
  # libraries
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost1.81-dev libboost-stacktrace1.81-dev
  libfmt-dev nlohmann-json3-dev zlib1g-dev libssl-dev
  libtbb-dev libeigen3-dev
  libzip-dev
  libprotobuf-dev protobuf-compiler python3-protobuf python3-websockets
  openjdk-17-jdk-headless
  libcurl4-openssl-dev libpng-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  # outside references used by tests
  python3 python3-numpy binutils
  nginx-light curl openssl jq ffmpeg zip unzip
  iputils-ping traceroute
  imagemagick
  locales
)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

case "$#:${1:-}" in
  0:) ;;
  1:--fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
  *) usage ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# A locale that writes decimal commas, so tests can prove formatting ignores
# the process locale.
need_locale=false
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then need_locale=true; fi

if [ "${#missing[@]}" -eq 0 ] && ! $need_locale; then exit 0; fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: not root and sudo is not installed; as root, run:" >&2
    if [ "${#missing[@]}" -gt 0 ]; then
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    fi
    if $need_locale; then
      echo "  echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen && locale-gen" >&2
    fi
    echo "then run this command again." >&2
    exit 1
  fi
  SUDO=(sudo)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $need_locale; then
  if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${SUDO[@]}" locale-gen >/dev/null
fi
