#!/bin/sh
# A throw-away PostgreSQL cluster for the tests of the data-access layer.
#   eval "$(scripts/pg-test-server.sh start)"   starts it and prints the
#        exports: KELBOX_PG_URL (what the tests read) and KELBOX_PG_DIR
#   scripts/pg-test-server.sh stop              stops it and removes it
# The cluster lives in a temporary directory, listens only on 127.0.0.1 on
# a free port and keeps its socket in that directory. Run as root, the
# server runs as the unprivileged user "postgres" (or "nobody").
set -eu

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$PGUSER_OS" -- "$@"; else "$@"; fi
}

pick_user() {
  PGUSER_OS=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    if id postgres >/dev/null 2>&1; then PGUSER_OS=postgres; else PGUSER_OS=nobody; fi
  fi
}

find_bin() {
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ]; then echo "$d"; return 0; fi
  done
  return 1
}

start() {
  BIN=$(find_bin) || { echo "pg-test-server: no initdb under /usr/lib/postgresql/*/bin" >&2; exit 1; }
  pick_user
  DIR=$(mktemp -d "${TMPDIR:-/tmp}/kelbox-pg.XXXXXX")
  chmod 700 "$DIR"
  if [ "$(id -u)" -eq 0 ]; then chown "$PGUSER_OS" "$DIR"; fi
  PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
  as_server "$BIN/initdb" -D "$DIR/data" -U kelbox -A trust -E UTF8 --locale=C --no-sync >"$DIR/initdb.log" 2>&1 \
    || { cat "$DIR/initdb.log" >&2; rm -rf "$DIR"; exit 1; }
  if ! as_server "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -t 60 \
       -o "-c listen_addresses=127.0.0.1 -p $PORT -c unix_socket_directories=$DIR -c fsync=off -c max_connections=200" \
       start >/dev/null; then
    cat "$DIR/server.log" >&2
    rm -rf "$DIR"
    exit 1
  fi
  as_server "$BIN/createdb" -h 127.0.0.1 -p "$PORT" -U kelbox kelbox
  echo "$BIN" >"$DIR/bin"
  echo "export KELBOX_PG_DIR='$DIR'"
  echo "export KELBOX_PG_URL='postgresql://kelbox@127.0.0.1:$PORT/kelbox'"
}

stop() {
  DIR=${KELBOX_PG_DIR:-}
  if [ -z "$DIR" ] || [ ! -d "$DIR" ]; then echo "pg-test-server: no cluster to stop (KELBOX_PG_DIR)" >&2; return 0; fi
  pick_user
  BIN=$(cat "$DIR/bin" 2>/dev/null || find_bin)
  as_server "$BIN/pg_ctl" -D "$DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$DIR"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
