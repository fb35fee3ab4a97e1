#!/usr/bin/env bash
# Installs what is missing, builds Tecoro and starts it in demonstration mode, with its program
# folder in ./demo-home (or $TECORO_HOME when set).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
export TECORO_HOME="${TECORO_HOME:-$root/demo-home}"
mkdir -p "$TECORO_HOME"
if [ ! -f "$TECORO_HOME/config.ini" ]; then
    printf '[config]\r\nwDemo=SIM\r\n' > "$TECORO_HOME/config.ini"
fi
exec "$root/build/release/src/tecoro" "$@"
