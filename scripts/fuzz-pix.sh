#!/usr/bin/env bash
# Fuzzes the PIX records' JSON reading and the BR Code builder with libFuzzer (clang, ASan, UBSan).
# Not part of the test run. Usage: scripts/fuzz-pix.sh [seconds, default 600]
# Findings (crash-*, leak-*, timeout-*) are left in build/fuzz-pix/; the exit status is libFuzzer's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
segundos="${1:-600}"
out="$root/build/fuzz-pix"
mkdir -p "$out/corpus"
cd "$out"

fontes=(
    "$root"/src/domain/TDataHora.cpp "$root"/src/domain/TkoMoeda.cpp "$root"/src/domain/TkoUtil.cpp
    "$root"/src/pix/TPixUtil.cpp "$root"/src/pix/TPixJson.cpp "$root"/src/pix/TPIXSchema.cpp
    "$root"/src/pix/TPIXCob.cpp "$root"/src/pix/TPIXCobPartes.cpp "$root"/src/pix/TPIXPagamento.cpp
    "$root"/src/pix/TPIXDevolucao.cpp "$root"/src/pix/TPIXProblema.cpp "$root"/src/pix/TPIXEnumeracoes.cpp
    "$root"/src/pix/TBRCode.cpp
)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" "${fontes[@]}" "$root/fuzz/pix/fuzz_pix.cpp" -o fuzz_pix

# Seeds: the API examples as records to read, and one BR Code input.
for f in "$root"/tests/pix/dados/*.json; do
    n="$(basename "$f" .json)"
    { printf '\000'; cat "$f"; } > "corpus/cob-$n"
    { printf '\001'; cat "$f"; } > "corpus/prob-$n"
done
printf '\002LOJA EXEMPLO\nSAO PAULO\n01310-100\nhttps://pix.example/qr/v2/9d36\n\n10,50\n' > corpus/brcode

ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
    ./fuzz_pix corpus -max_total_time="$segundos" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 2>&1 | tee fuzz.log | grep -E '^#[0-9]+.*(NEW|pulse|DONE)|ERROR|SUMMARY|stat::' || true
exit "${PIPESTATUS[0]}"
