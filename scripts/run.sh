#!/usr/bin/env bash
# Sets up and builds, then runs the game. Windowed when a display exists, else a headless autoplay session.
# Extra arguments go to the game: scripts/run.sh --level sandbox
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "$#" -gt 0 ]; then
  exec build/default/kerfuzz "$@"
fi
echo "run: no display found, playing a headless autoplay session"
exec build/default/kerfuzz --headless --autoplay --sessions 1
