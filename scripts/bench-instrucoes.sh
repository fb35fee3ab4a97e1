#!/usr/bin/env bash
# Counts with callgrind the instructions of each arm of the cold TLS round (bench_pix_psp: a token and a charge by
# Tecoro, the same by plain libcurl, and the bare handshakes they need) and prints each arm's mean per round and
# the ratios to Tecoro's. Builds the release configuration first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" release >/dev/null
saida="$(mktemp -d)"
trap 'rm -rf "$saida"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$saida/cg.%p" "$root/build/release/bench/bench_pix_psp" \
    --benchmark_filter=BM_RodadaFria >/dev/null 2>"$saida/valgrind.log"
# Each arm's dump names it ("desc: Trigger: Client Request: tecoro") and carries its total ("totals:" or "summary:").
cat "$saida"/cg.* | awk '
    /^desc: Trigger: Client Request:/ { braco = $NF }
    /^(totals|summary):/ { if (braco != "") { soma[braco] += $2; n[braco]++; braco = "" } }
    END {
        for (b in soma) media[b] = soma[b] / n[b]
        printf "instruções por rodada (milhões): tecoro %.2f  curl %.2f  apertos %.2f\n",
               media["tecoro"] / 1e6, media["curl"] / 1e6, media["apertos"] / 1e6
        printf "razão tecoro/apertos %.3f  tecoro/curl %.3f\n", media["tecoro"] / media["apertos"],
               media["tecoro"] / media["curl"]
    }'
