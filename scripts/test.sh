#!/usr/bin/env bash
# Sets up and builds, then runs every test (unit, flow, and render under Xvfb).
# Usage: scripts/test.sh [preset] [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-default}"
shift || true
scripts/setup.sh "$PRESET"
# Render tests need a display; a private Xvfb keeps them off the user's screen. Tests run in a network
# namespace with loopback only (scripts/offline.sh), after setup has installed what it needs.
exec scripts/offline.sh xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$PRESET" "$@"
