#!/usr/bin/env bash
# Installs what is missing, builds Tecoro and starts it in demonstration mode, with its program
# folder in ./demo-home (or $TECORO_HOME when set). The demonstration service starts alongside on
# 127.0.0.1:8686 (or $TECORO_DEMO_PORT) and stops when Tecoro closes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
export TECORO_HOME="${TECORO_HOME:-$root/demo-home}"
port="${TECORO_DEMO_PORT:-8686}"
mkdir -p "$TECORO_HOME"
if [ ! -f "$TECORO_HOME/config.ini" ]; then
    printf '[config]\r\nwDemo=SIM\r\n[Demonstracao]\r\nwServico=http://127.0.0.1:%s\r\nwPagina=http://127.0.0.1:%s/demonstracao/\r\n' \
        "$port" "$port" > "$TECORO_HOME/config.ini"
fi
"$root/build/release/tools/demo-service/tecoro-demo-service" --port "$port" \
    --data "$TECORO_HOME/tecoro-demo.sqlite" &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT
"$root/build/release/src/tecoro" "$@"
