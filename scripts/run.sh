#!/usr/bin/env bash
# Builds the tree and starts the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/build/bin/tarmelo" "$@"
