#!/usr/bin/env bash
# Sets up the machine, builds, and starts the workbench (host with the embedded demo server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec "${TRAVO_BUILD_DIR:-build}/bin/travo-host" "$@"
