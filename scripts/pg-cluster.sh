#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and benchmarks.
#   pg-cluster.sh start [FOLDER]   initialises and starts one on a free local port; prints
#                                   export lines (TRAVO_TEST_PG_URI, TRAVO_PG_CLUSTER_DIR)
#   pg-cluster.sh start-standby [FOLDER]
#                                   the same primary and a hot standby streaming from it
#                                   (pg_basebackup over a replication slot) on a port of its
#                                   own; prints TRAVO_TEST_PG_STANDBY_URI as well
#   pg-cluster.sh stop-standby FOLDER
#                                   stops only the standby (the primary keeps its slot)
#   pg-cluster.sh restart-standby FOLDER
#                                   starts a stopped standby again on its port; it catches up
#   pg-cluster.sh stop FOLDER      stops it (and its standby) and removes the folder
# PostgreSQL refuses to run as root, so as root the cluster runs as the system user travo-pg.
set -euo pipefail

PG_USER=travo-pg
SUPERUSER=travo
DATABASE=travo_test
# A cluster for tests: no fsync (nothing here must survive the machine), commits still wait
# for the write-ahead log, so a killed client or server loses nothing answered.
SERVER_OPTIONS="-c listen_addresses=127.0.0.1 -c max_connections=400 -c fsync=off -c full_page_writes=off"
# Feedback keeps the primary from removing rows a long read on the standby still sees.
STANDBY_OPTIONS="-c hot_standby=on -c hot_standby_feedback=on"

pg_bin() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$dir" ] || [ ! -x "$dir/initdb" ]; then
    echo "pg-cluster: no PostgreSQL server found (install the postgresql package)" >&2
    exit 1
  fi
  echo "$dir"
}

# Runs a command as the cluster's owner: travo-pg when we are root, else ourselves.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$PG_USER" -- "$@"
  else
    "$@"
  fi
}

ensure_owner() {
  [ "$(id -u)" -eq 0 ] || return 0
  if ! id "$PG_USER" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$PG_USER"
  fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Starts the cluster in FOLDER/DATA on a free port, logging to FOLDER/LOG; sets PORT.
# start_on_free_port FOLDER DATA LOG [EXTRA_OPTIONS]
start_on_free_port() {
  local folder=$1 data=$2 log=$3 extra=${4:-} bin
  bin=$(pg_bin)
  PORT=""
  for _ in 1 2 3 4 5 6 7 8; do
    local port=$(( 20000 + RANDOM % 40000 ))
    port_in_use "$port" && continue
    if as_owner "$bin/pg_ctl" -D "$folder/$data" -l "$folder/$log" -w -t 60 \
      -o "-p $port -k $folder/socket $SERVER_OPTIONS $extra" \
      start >/dev/null; then
      PORT=$port
      return 0
    fi
  done
  cat "$folder/$log" >&2 || true
  echo "pg-cluster: could not start PostgreSQL" >&2
  exit 1
}

# Initialises and starts the primary; sets FOLDER and PORT.
start_primary() {
  local folder=${1:-}
  local bin
  bin=$(pg_bin)
  ensure_owner
  if [ -z "$folder" ]; then
    folder=$(mktemp -d /tmp/travo-pg.XXXXXX)
  fi
  mkdir -p "$folder/socket"
  [ "$(id -u)" -eq 0 ] && chown -R "$PG_USER" "$folder"
  chmod 0700 "$folder"
  as_owner "$bin/initdb" -D "$folder/data" -U "$SUPERUSER" --auth=trust -E UTF8 --locale=C \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
  start_on_free_port "$folder" data server.log
  local port=$PORT
  as_owner "$bin/createdb" -h 127.0.0.1 -p "$port" -U "$SUPERUSER" "$DATABASE"
  FOLDER=$folder
  PORT=$port
}

start() {
  start_primary "${1:-}"
  echo "export TRAVO_PG_CLUSTER_DIR=$FOLDER"
  echo "export TRAVO_TEST_PG_URI=postgresql://$SUPERUSER@127.0.0.1:$PORT/$DATABASE"
}

# The standby is a copy of the primary taken over the replication protocol; the slot keeps
# the primary's log until the standby has it, so a standby that was away catches up.
# initdb's trust rules already let loopback connect for replication.
start_standby() {
  start_primary "${1:-}"
  local folder=$FOLDER primary=$PORT bin
  bin=$(pg_bin)
  as_owner "$bin/pg_basebackup" -h 127.0.0.1 -p "$primary" -U "$SUPERUSER" -D "$folder/standby" \
    -R -X stream -C -S travo_standby --checkpoint=fast >"$folder/basebackup.log" 2>&1 \
    || { cat "$folder/basebackup.log" >&2; exit 1; }
  start_on_free_port "$folder" standby standby.log "$STANDBY_OPTIONS"
  echo "$PORT" >"$folder/standby.port"
  echo "export TRAVO_PG_CLUSTER_DIR=$folder"
  echo "export TRAVO_TEST_PG_URI=postgresql://$SUPERUSER@127.0.0.1:$primary/$DATABASE"
  echo "export TRAVO_TEST_PG_STANDBY_URI=postgresql://$SUPERUSER@127.0.0.1:$PORT/$DATABASE"
}

restart_standby() {
  local folder=${1:?pg-cluster.sh restart-standby FOLDER}
  local bin port
  bin=$(pg_bin)
  port=$(cat "$folder/standby.port")
  as_owner "$bin/pg_ctl" -D "$folder/standby" -l "$folder/standby.log" -w -t 60 \
    -o "-p $port -k $folder/socket $SERVER_OPTIONS $STANDBY_OPTIONS" \
    start >/dev/null
}

stop_standby() {
  local folder=${1:?pg-cluster.sh stop-standby FOLDER}
  local bin
  bin=$(pg_bin)
  if [ -d "$folder/standby" ]; then
    as_owner "$bin/pg_ctl" -D "$folder/standby" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}

stop() {
  local folder=${1:?pg-cluster.sh stop FOLDER}
  local bin
  bin=$(pg_bin)
  stop_standby "$folder"
  if [ -d "$folder/data" ]; then
    as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  case "$folder" in
    /tmp/travo-pg.*) rm -rf "$folder" ;;
  esac
}

case "${1:-}" in
  start) start "${2:-}" ;;
  start-standby) start_standby "${2:-}" ;;
  stop-standby) stop_standby "${2:-}" ;;
  restart-standby) restart_standby "${2:-}" ;;
  stop) stop "${2:-}" ;;
  *)
    echo "usage: pg-cluster.sh start [FOLDER] | start-standby [FOLDER] | stop-standby FOLDER" \
      "| restart-standby FOLDER | stop FOLDER" >&2
    exit 2
    ;;
esac
