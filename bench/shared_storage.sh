#!/usr/bin/env bash
# The shared-storage benchmark on a PostgreSQL server of its own, started here and stopped after.
#   bench/shared_storage.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
folder="$(mktemp -d)"
trap 'host/tests/postgres_server.sh stop "$folder"' EXIT
host/tests/postgres_server.sh start "$folder"
build/bench/shared_storage_bench "$folder/connection.json" host/tests/data/saved_shift.json "${1:-21}"
