#!/usr/bin/env bash
# Installs what is missing, builds Tecoro and starts it in demonstration mode, with its program
# folder in ./demo-home (or $TECORO_HOME when set). The demonstration service starts alongside on
# 127.0.0.1:8686 (or $TECORO_DEMO_PORT) and stops when Tecoro closes.
# Only the program, its sound module and the demonstration service are built (in build/demo, without
# tests or benchmarks), so the first window comes up after minutes, not after the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/demo"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTECORO_BUILD_TESTS=OFF -DTECORO_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target tecoro tecoro_sons tecoro_previa tecoro-demo-service
export TECORO_HOME="${TECORO_HOME:-$root/demo-home}"
port="${TECORO_DEMO_PORT:-8686}"
mkdir -p "$TECORO_HOME"
if [ ! -f "$TECORO_HOME/config.ini" ]; then
    printf '[config]\r\nwDemo=SIM\r\n[Demonstracao]\r\nwServico=http://127.0.0.1:%s\r\nwPagina=http://127.0.0.1:%s/demonstracao/\r\n' \
        "$port" "$port" > "$TECORO_HOME/config.ini"
fi
configurado="$(tr -d '\r' < "$TECORO_HOME/config.ini" | sed -n 's|^wServico=.*:\([0-9][0-9]*\)/*$|\1|p' | head -n 1)"
if [ -n "$configurado" ] && [ "$configurado" != "$port" ]; then
    echo "run-demo: $TECORO_HOME/config.ini aponta o serviço de demonstração para a porta $configurado," \
        "mas o serviço vai atender na porta $port. Ajuste wServico e wPagina ou use TECORO_DEMO_PORT=$configurado." >&2
    exit 1
fi
saida="$(mktemp)"
"$build/tools/demo-service/tecoro-demo-service" --port "$port" --data "$TECORO_HOME/tecoro-demo.sqlite" \
    > "$saida" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; rm -f "$saida"' EXIT
# The service says where it listens once the port is its own; if it ends first, the port was not free.
for _ in $(seq 1 100); do
    if grep -q "Serviço de demonstração em" "$saida"; then
        break
    fi
    if ! kill -0 "$service" 2>/dev/null; then
        cat "$saida" >&2
        echo "run-demo: a porta $port já está em uso por outro programa; o Tecoro não foi aberto." >&2
        echo "run-demo: escolha outra porta, por exemplo: TECORO_DEMO_PORT=8687 bash scripts/run-demo.sh" \
            "(com uma pasta nova em TECORO_HOME, ou ajuste wServico e wPagina no config.ini)." >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q "Serviço de demonstração em" "$saida"; then
    cat "$saida" >&2
    echo "run-demo: o serviço de demonstração não respondeu em 10 s; o Tecoro não foi aberto." >&2
    exit 1
fi
cat "$saida"
"$build/src/tecoro" "$@"
