#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The pinned formatter's layout is the project's: a file it would change fails the run.
bash scripts/check-format.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 0700 "$XDG_RUNTIME_DIR"
# The PostgreSQL variants of the server tests run against a throw-away cluster.
pg_cluster="$PWD/scripts/pg-cluster.sh"
eval "$(bash "$pg_cluster" start)"
trap 'bash "$pg_cluster" stop "$TRAVO_PG_CLUSTER_DIR"' EXIT
(cd "${TRAVO_BUILD_DIR:-build}" && ctest --output-on-failure -j "${TRAVO_JOBS:-$(nproc)}" --timeout 600)

# The library's, kit's, windows' and host's suites again under ASan and UBSan, in a second
# build folder (TRAVO_SANITIZE_BUILD_DIR; TRAVO_SANITIZE=0 skips it).
if [ "${TRAVO_SANITIZE:-1}" != 0 ]; then
  bash scripts/sanitize.sh
fi
