#!/usr/bin/env bash
# The Debian package as an administrator gets it: built, unpacked into a staging root (the
# same files dpkg installs), and the unpacked server started from there with the demo seed.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail

build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

stage=$(mktemp -d /tmp/travo-package-XXXXXX)
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill -KILL "$server_pid" 2>/dev/null || true
    rm -rf "$stage"
}
trap cleanup EXIT

cmake --build "$build" --target package_deb >"$stage/build.log" 2>&1 \
    || { cat "$stage/build.log" >&2; fail "the package did not build"; }
deb=$(ls -t "$build"/packages/travo_*_amd64.deb | head -n 1)
[ -f "$deb" ] || fail "no .deb in $build/packages"

# Dependencies named after Debian's packages of the libraries the programs link.
depends=$(dpkg-deb --field "$deb" Depends)
for package in adduser procps libpq5 libsqlite3-0 libsodium23 libssl3 libqt6widgets6; do
    [[ ",$depends," == *", $package"[\ ,]* || "$depends" == "$package"* ]] \
        || fail "Depends lacks $package: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './postinst' || fail "no postinst"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/travo/travo-server.env ] \
    || fail "the settings file is not a conffile"

dpkg-deb -x "$deb" "$stage/root"
root=$stage/root
for file in usr/bin/travo-server usr/bin/travo-host usr/lib/travo/travo-host \
            usr/lib/travo/libTravoLibAdmin.so usr/share/travo/regions.tsv \
            usr/lib/systemd/system/travo-server.service etc/travo/travo-server.env; do
    [ -e "$root/$file" ] || fail "the package lacks /$file"
done
unit=$root/usr/lib/systemd/system/travo-server.service
for line in "User=travo" "EnvironmentFile=/etc/travo/travo-server.env" "Restart=on-failure" \
            "ExecReload=/bin/kill -HUP \$MAINPID" "StateDirectory=travo"; do
    grep -qxF "$line" "$unit" || fail "the unit lacks $line"
done
ldd "$root/usr/bin/travo-server" "$root/usr/lib/travo/libTravoLibAdmin.so" | grep -q "not found" \
    && fail "a library the programs need is missing"

version=$(grep -m1 '^CMAKE_PROJECT_VERSION:' "$build/CMakeCache.txt" | cut -d= -f2)
[ "$("$root/usr/bin/travo-server" --version)" = "travo-server $version" ] || fail "server --version"
[ "$("$root/usr/bin/travo-host" --version)" = "travo-host $version" ] || fail "host --version"

# A region only the installed data file holds: the seed must read share/travo of the staging
# root, not the source tree's.
printf '980000\t-1\t安装测试省\t安装测试省\t1\n' >>"$root/usr/share/travo/regions.tsv"

mkdir "$stage/var"
TRAVO_DEMO_PASSWORD=package-test-1 "$root/usr/bin/travo-server" --db "$stage/var/platform.db" \
    --seed demo --port 0 >"$stage/out" 2>"$stage/err" &
server_pid=$!
for _ in $(seq 1 300); do
    grep -q '^listening on ' "$stage/out" && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$stage/err" >&2; fail "the server stopped"; }
    sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$stage/out")
[ -n "$url" ] || { cat "$stage/err" >&2; fail "the server did not start"; }

post() { curl -sS --max-time 20 -H 'Content-Type: application/json' "$@"; }
token=$(post -d '{"userCode":"admin","password":"package-test-1"}' "$url/session" \
    | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || fail "no sign-in"
sql="SELECT REGION_NAME FROM BAS_REGION WHERE REGION_CODE = '980000'"
answer=$(post -H "Authorization: Bearer $token" \
    -d "{\"sql\":\"$sql\",\"pageNum\":0,\"pageSize\":0}" "$url/VelmoraSelectServlet")
[[ "$answer" == *'"total":1'* && "$answer" == *安装测试省* ]] || fail "query answer: $answer"

kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q 'user=admin POST /VelmoraSelectServlet 200' "$stage/err" || fail "no request log line"

# The host from the staging root: its library beside it, its embedded demo seeded from the
# installed data as well.
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$stage/xdg" timeout 60 \
    "$root/usr/bin/travo-host" --screenshot "$stage/host.png" >"$stage/host.out" 2>&1 \
    || { cat "$stage/host.out" >&2; fail "the host did not run"; }
[ -s "$stage/host.png" ] || fail "the host showed nothing"
[ "$(sqlite3 "$stage/xdg/travo/demo.db" \
      "SELECT REGION_NAME FROM BAS_REGION WHERE REGION_CODE = '980000'")" = 安装测试省 ] \
    || fail "the host's demo did not read the installed region data"
echo "package $(basename "$deb"): unpacked, started and answered"
