#!/usr/bin/env bash
# Runs a command in a network namespace of its own that has loopback only, so tests can't reach
# past this machine. As root that is `unshare -n`; otherwise an unprivileged user namespace
# (`unshare -rn`) where the system allows one. Where neither is permitted (a container without the
# rights) the command runs as it is, after a warning: the tests still ask loopback addresses only.
# Usage: scripts/offline.sh COMMAND [ARGS...]
set -euo pipefail
up_lo='ip link set lo up 2>/dev/null || ifconfig lo up 2>/dev/null || true; exec "$@"'
for flags in -n -rn; do
  if unshare "$flags" true 2>/dev/null; then
    exec unshare "$flags" sh -c "$up_lo" offline "$@"
  fi
done
echo "offline: no network namespace could be made (unshare not permitted); running with the host network" >&2
exec "$@"
