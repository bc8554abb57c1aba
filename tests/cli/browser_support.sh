# Sourced by the tests that look at a page in headless Chromium, with `work`
# set to the test's own directory. Exits 77 (skipped) when Chromium is not
# installed; otherwise empties $work and defines
#   fail MESSAGE         the test's failure
#   render URL DOM PNG SIZE [FLAG...]
#                        the page's DOM after loading and its screenshot at
#                        SIZE ("1400,1800"), Chromium's log in $work/chromium.log
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium not found: skipped (scripts/install-ci-deps.sh installs it)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
render() {
  local url=$1 dom=$2 png=$3 size=$4
  shift 4
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --enable-logging=stderr --v=0 "$@")
  if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
  timeout 120 "$browser" "${flags[@]}" --dump-dom "$url" > "$dom" 2> "$work/chromium.log" ||
    { tail -n 20 "$work/chromium.log" >&2; fail "chromium --dump-dom"; }
  timeout 120 "$browser" "${flags[@]}" --window-size="$size" --screenshot="$png" "$url" \
    > /dev/null 2>> "$work/chromium.log" || { tail -n 20 "$work/chromium.log" >&2; fail "chromium --screenshot"; }
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "no screenshot"
}
