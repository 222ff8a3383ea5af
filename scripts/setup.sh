#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the fonts need; skips what is present.
set -euo pipefail

PACKAGES=(
  cmake g++ pkg-config make git clang-format-14
  qt6-base-dev qt6-base-dev-tools
  libcpp-httplib-dev libsqlite3-dev nlohmann-json3-dev libsodium-dev libssl-dev
  libgtest-dev libbenchmark-dev libxlsxwriter-dev
  libboost-dev openssl
  postgresql libpq-dev haproxy
  dpkg-dev curl sqlite3
  qt6-translations-l10n fonts-noto-cjk xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
