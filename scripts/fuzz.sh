#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, ASan + UBSan) and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS_EACH] [HARNESS...]
# SECONDS_EACH (default 60, at most 180) bounds each harness; one job, one worker. Seeds: the real
# blank forms and the test fixtures. Findings land in fuzz-out/NAME/found/, the grown corpus in
# fuzz-out/NAME/corpus/, libFuzzer's log in fuzz-out/NAME/fuzz-0.log and one line per harness in
# fuzz-out/summary.txt. Keep each finding as a regression fixture under
# engine/tests/fixtures/fuzz/NAME/ (replayed by engine-fuzz_regression_test).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BRAMWICK_FUZZ=1 "$root/scripts/setup.sh"
seconds="${1:-60}"; shift || true
[ "$seconds" -gt 180 ] && seconds=180
build="$root/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DBW_FUZZ=ON -DBW_BUILD_APP=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(dump_fuzz schema_fuzz fill_pdf_fuzz fill_json_fuzz validate_fuzz pdf_lines_fuzz pdf_marked_lines_fuzz work_location_lov_fuzz form_info_fuzz)
cmake --build "$build" -j1 --target "${harnesses[@]}"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Small seeds that reach past the PDF layer: the real forms' streams are compressed, so their
# mutations rarely get to the XML and the scripts. A tiny encrypted XFA form built from the
# packets in engine/fuzz/seeds (streams stored uncompressed), and the text fixtures with their
# streams uncompressed.
seed_dir="$root/fuzz-out/seeds"
rm -rf "$seed_dir" && mkdir -p "$seed_dir"
make_xfa_seed() {  # TEMPLATE DATASETS OUT
  local t d raw="$seed_dir/raw.pdf"
  t=$(cat "$1"); d=$(cat "$2")
  {
    printf '%%PDF-1.7\n'
    printf '1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>\nendobj\n'
    printf '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n'
    printf '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n'
    printf '4 0 obj\n<< /Fields [] /XFA [(template) 5 0 R (datasets) 6 0 R (form) 7 0 R] >>\nendobj\n'
    printf '5 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n' "$(( ${#t} + 1 ))" "$t"
    printf '6 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n' "$(( ${#d} + 1 ))" "$d"
    printf '7 0 obj\n<< /Length 56 >>\nstream\n<form xmlns="http://www.xfa.org/schema/xfa-form/2.8/"/>\n\nendstream\nendobj\n'
    printf 'trailer\n<< /Root 1 0 R /Size 8 >>\n%%%%EOF\n'
  } > "$raw"
  qpdf --object-streams=disable --compress-streams=n --encrypt "" owner 128 --use-aes=y -- \
    "$raw" "$3" 2>/dev/null || [ -s "$3" ]
  rm -f "$raw"
}
LC_ALL=C make_xfa_seed "$root/engine/fuzz/seeds/template.xml" "$root/engine/fuzz/seeds/datasets.xml" \
  "$seed_dir/xfa_small.pdf"
for f in "$root"/engine/tests/fixtures/pdf_text/*.pdf; do
  qpdf --object-streams=disable --stream-data=uncompress "$f" "$seed_dir/plain_$(basename "$f")" \
    2>/dev/null || true
done
summary="$root/fuzz-out/summary.txt"
mkdir -p "$root/fuzz-out"
: > "$summary"
for h in "${harnesses[@]}"; do
  out="$root/fuzz-out/$h"; corpus="$out/corpus"; found="$out/found"
  mkdir -p "$corpus" "$found"
  seeds=("$root/.cache/forms" "$root/engine/tests/fixtures" "$seed_dir")
  case "$h" in
    fill_json_fuzz) seeds=("$root/engine/tests/fixtures/fill_json" "$root/engine/tests/fixtures/fuzz/fill_json_fuzz") ;;
  esac
  existing=()
  for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done
  echo "== $h: ${seconds}s"
  start=$(date +%s)
  rm -f "$out/fuzz-0.log"
  # -jobs=1 writes the log to fuzz-0.log in the working folder. The outer timeout is a backstop
  # for a run that does not stop by itself (a seed that hangs before the time limit applies).
  (cd "$out" && timeout -k 10 $((seconds + 240)) "$build/bin/$h" -jobs=1 "$corpus" "${existing[@]}" \
    -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=1200000 \
    -artifact_prefix="$found/" -print_final_stats=1 >/dev/null 2>&1) || true
  elapsed=$(( $(date +%s) - start ))
  tail -25 "$out/fuzz-0.log" 2>/dev/null || true
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz-0.log" 2>/dev/null | grep -o '[0-9]*$' | tail -1)
  printf '%s execs=%s seconds=%s corpus=%s findings=%s\n' "$h" "${execs:-?}" "$elapsed" \
    "$(find "$corpus" -type f | wc -l)" "$(find "$found" -type f | wc -l)" | tee -a "$summary"
done
