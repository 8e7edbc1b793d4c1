#!/usr/bin/env bash
# A real PostgreSQL server for the tests, and nothing of the machine's own: its own cluster in a
# temporary folder, a free loopback port, TLS with a certificate authority made here, and a role and
# database for the program, beside a role that signs in with a client certificate the same
# authority signed (its files in FOLDER/client). As root (CI) the server runs as `nobody`, since PostgreSQL refuses to
# run as root; its folder is under /tmp so that `nobody` can reach it.
#
#   postgres_server.sh start FOLDER   writes FOLDER/connection.json once the server takes connections
#   postgres_server.sh stop FOLDER    stops the server and removes its folder and FOLDER
set -euo pipefail

action="${1:?start or stop}"
folder="${2:?folder}"

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [[ -z "$bindir" || ! -x "$bindir/pg_ctl" ]]; then
  echo "PostgreSQL's server programs are missing (apt-get install postgresql)" >&2
  exit 1
fi

as_owner() {
  if [[ "$(id -u)" == 0 ]]; then runuser -u nobody -- "$@"; else "$@"; fi
}

stop_server() {
  local server="$1"
  if [[ -f "$server/cluster/postmaster.pid" ]]; then
    as_owner "$bindir/pg_ctl" -D "$server/cluster" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$server"
}

if [[ "$action" == stop ]]; then
  if [[ -f "$folder/server-folder" ]]; then stop_server "$(cat "$folder/server-folder")"; fi
  rm -rf "$folder"
  exit 0
fi

if [[ -f "$folder/server-folder" ]]; then stop_server "$(cat "$folder/server-folder")"; fi
rm -rf "$folder"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
server="$(mktemp -d /tmp/verimora-postgres.XXXXXX)"
chmod 755 "$server"
echo "$server" >"$folder/server-folder"
mkdir -p "$server/tls"
password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"

# A certificate authority of the tests' own, and the server's certificate for 127.0.0.1 and localhost.
(
  cd "$server/tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Verimora test CA" \
    -keyout ca.key -out ca.crt >/dev/null 2>&1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr >/dev/null 2>&1
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >san.cnf
  openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile san.cnf \
    -out server.crt >/dev/null 2>&1
  # A second authority that signed no server's certificate: a client trusting only it must refuse the
  # server, and the server refuses the client certificate it signs below.
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Another CA" \
    -keyout other-ca.key -out other-ca.crt >/dev/null 2>&1
  chmod 600 server.key
)
# Client certificates, kept with the caller's folder: the one the certificate role signs in with, one
# for the same name from the other authority, and one of this authority for another role.
mkdir -p "$folder/client"
(
  cd "$folder/client"
  client_certificate() {
    local name="$1" common_name="$2" ca="$3"
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$common_name" -keyout "$name.key" -out "$name.csr" \
      >/dev/null 2>&1
    openssl x509 -req -in "$name.csr" -CA "$server/tls/$ca.crt" -CAkey "$server/tls/$ca.key" -CAcreateserial \
      -days 2 -out "$name.crt" >/dev/null 2>&1
    rm -f "$name.csr"
    chmod 600 "$name.key"
  }
  client_certificate client verimora_cert ca
  client_certificate stranger verimora_cert other-ca
  client_certificate other-user verimora ca
)
if [[ "$(id -u)" == 0 ]]; then chown -R nobody "$server"; fi

as_owner "$bindir/initdb" -D "$server/cluster" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
cat >>"$server/cluster/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$server'
ssl = on
ssl_cert_file = '$server/tls/server.crt'
ssl_key_file = '$server/tls/server.key'
ssl_ca_file = '$server/tls/ca.crt'
max_connections = 120
fsync = off
EOF
# The program's role signs in with its password over TLS only, the certificate role with its client
# certificate only; the superuser only through the socket.
cat >"$server/cluster/pg_hba.conf" <<EOF
local all postgres trust
hostssl all verimora 127.0.0.1/32 scram-sha-256
hostssl all verimora_cert 127.0.0.1/32 cert
host all all 127.0.0.1/32 reject
EOF

port=""
for _ in 1 2 3 4 5 6 7 8; do
  candidate="$(shuf -i 20000-60000 -n 1)"
  if as_owner "$bindir/pg_ctl" -D "$server/cluster" -o "-p $candidate" -l "$server/server.log" -w -t 60 \
    start >/dev/null; then
    port="$candidate"
    break
  fi
done
if [[ -z "$port" ]]; then
  echo "the test server did not start; its log:" >&2
  cat "$server/server.log" >&2
  exit 1
fi

as_owner "$bindir/psql" -h "$server" -p "$port" -U postgres -v ON_ERROR_STOP=1 -q -d postgres <<EOF
CREATE ROLE verimora LOGIN PASSWORD '$password';
CREATE DATABASE verimora OWNER verimora;
CREATE ROLE verimora_cert LOGIN;
EOF

cat >"$folder/connection.json" <<EOF
{"host": "127.0.0.1", "port": $port, "database": "verimora", "user": "verimora", "password": "$password",
 "caFile": "$server/tls/ca.crt", "otherCaFile": "$server/tls/other-ca.crt", "socketFolder": "$server",
 "certUser": "verimora_cert", "clientCert": "$folder/client/client.crt", "clientKey": "$folder/client/client.key",
 "strangerCert": "$folder/client/stranger.crt", "strangerKey": "$folder/client/stranger.key",
 "otherUserCert": "$folder/client/other-user.crt", "otherUserKey": "$folder/client/other-user.key"}
EOF
chmod 644 "$folder/connection.json"
