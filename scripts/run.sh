#!/usr/bin/env bash
# Builds the tree and starts the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
echo "The application window does not exist yet: this builds the libraries and their tests only."
