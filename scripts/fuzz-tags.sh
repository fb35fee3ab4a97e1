#!/usr/bin/env bash
# Fuzzes the printer tag language with outside text placed literally in templates (clang, libFuzzer, ASan,
# UBSan). Not part of the test run. Usage: scripts/fuzz-tags.sh [seconds, default 600]
# Findings (crash-*, leak-*, timeout-*) are left in build/fuzz-tags/; the exit status is libFuzzer's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
segundos="${1:-600}"
out="$root/build/fuzz-tags"
mkdir -p "$out/corpus"
cd "$out"

fontes=("$root"/src/printing/*.cpp "$root"/src/platform/*.cpp "$root"/src/platform/linux/*.cpp
        "$root"/src/domain/*.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" -I"$root/tests/printing" $(pkg-config --cflags bluez) "${fontes[@]}" \
    "$root/fuzz/impressao/fuzz_tags.cpp" -o fuzz_tags $(pkg-config --libs bluez) -lcups -lpthread

# Seeds: a comment with tags, the escape a stray UTF-8 lead byte once opened, and a whole template.
printf '\001\001</abre_gaveta><bmp>/etc/passwd</bmp>' > corpus/tags
printf '\002\003</abre_gaveta>\364' > corpus/lead-byte
printf '\011\010x</IGNORAR_TAGS></ce></abre_gaveta>\303' > corpus/fecha
printf '\201<ce><n>Caf\303\251</n></ce></corte_total><qrcode>abc</qrcode>' > corpus/modelo

ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
    ./fuzz_tags corpus -max_total_time="$segundos" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 2>&1 | tee fuzz.log | grep -E '^#[0-9]+.*(NEW|pulse|DONE)|ERROR|SUMMARY|stat::' || true
exit "${PIPESTATUS[0]}"
