#!/usr/bin/env bash
# Without any display the program must say why on standard error, fail, and
# leave no process behind.
set -u
program="$1"
stderr_file="$(mktemp)"
trap 'rm -f "$stderr_file"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" 2>"$stderr_file"
status=$?
message="$(cat "$stderr_file")"

if [[ $status -eq 0 || $status -eq 124 ]]; then
  echo "FAIL expected a failure status, got $status"
  exit 1
fi
if [[ "$message" != "Verimora PRO Demo başlatılamadı: "* ]]; then
  echo "FAIL unexpected message on standard error: $message"
  exit 1
fi
echo "ok   status $status, message: $message"
