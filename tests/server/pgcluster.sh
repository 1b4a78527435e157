#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests, once per test run.
#   pgcluster.sh start <folder>   initdb in <folder> and start it: Unix socket only
#   pgcluster.sh stop <folder>    stop it and remove <folder>
# The server runs as an unprivileged user (the caller, or "nobody" when the
# tests run as root, since the server refuses root; <folder> must then be one
# that user can reach, such as one in /tmp). Clients connect with
#   host=<folder> user=ranchly dbname=postgres
# and create a database of their own per test.
set -euo pipefail

action="${1:?start or stop}"
dir="${2:?cluster folder}"

bindir=""
for d in "$(pg_config --bindir 2>/dev/null || true)" /usr/lib/postgresql/*/bin; do
  if [ -n "$d" ] && [ -x "$d/initdb" ]; then bindir="$d"; break; fi
done
if [ -z "$bindir" ]; then
  echo "pgcluster: no PostgreSQL server programs (initdb) found; install the postgresql package" >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- "$@"
  else
    "$@"
  fi
}

case "$action" in
start)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$dir"; fi
  as_server "$bindir/initdb" -D "$dir/data" -U ranchly --auth=trust --encoding=UTF8 \
    --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # One user must give a password, so the tests can try a login that asks for
  # one; its password is made here and left in the folder for them.
  password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  printf '%s' "$password" >"$dir/password"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$dir/password"; fi
  chmod 644 "$dir/password"
  hba="$dir/data/pg_hba.conf"
  as_server sh -c "{ echo 'local all ranchly_password scram-sha-256'; cat '$hba'; } >'$hba.new' && mv '$hba.new' '$hba'"
  # No TCP port: the socket in the folder is the only way in.
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 \
        -c deadlock_timeout=100ms" \
    start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  "$bindir/psql" -X -q -h "$dir" -U ranchly -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE ranchly_password LOGIN SUPERUSER PASSWORD '$password'" ||
    { echo "pgcluster: the user with a password cannot be made" >&2; exit 1; }
  echo "pgcluster: server running, socket in $dir"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: pgcluster.sh start|stop <folder>" >&2
  exit 1
  ;;
esac
