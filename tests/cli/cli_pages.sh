#!/usr/bin/env bash
# The manual pages and the bash completion the build writes from the tool's
# option tables, as a person meets them:
#   cli_pages.sh TOOL PAGES_DIR WORK
# - man -l renders vimoratag(1) and the page of every command of --help
#   without a warning, and each page names every option and argument of that
#   command's --help; the internal sweep-task has no page;
# - in bash, the completion gives commands, options, files after a FILE
#   option and folders after a DIR one, and never sweep-task.
set -euo pipefail
tool=$1
pages=$(cd "$2" && pwd)
work=$3
# scripts/install-deps.sh installs man-db; a machine without it skips.
command -v man > /dev/null || { echo "man is not installed (man-db)"; exit 77; }
rm -rf "$work"
mkdir -p "$work/tree/sub.d"
: > "$work/tree/clip.mp4"
: > "$work/tree/config.xml"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

render() {
  LC_ALL=C MANWIDTH=200 man --warnings -l "$1" 2> "$work/man.err" | col -b > "$work/page.txt" ||
    fail "man -l $1 failed: $(cat "$work/man.err")"
  [ -s "$work/man.err" ] && fail "man -l $1 warns: $(cat "$work/man.err")"
  grep -q "^NAME" "$work/page.txt" || fail "$1 renders without a NAME section"
  return 0
}

# The option and argument names of a --help: the first column of the lines
# under Positionals and Options ("  -o,--output FILE ...", "  SESSION FILE ...").
help_names() {
  "$tool" "$@" --help | awk '/^(Positionals|Options):/ { on = 1; next }
    /^[^ ]/ { on = 0 }
    on && /^  [^ ]/ { split($1, names, ","); for (i in names) print names[i] }' | sed 's/=.*//'
}

commands=$("$tool" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || fail "no commands in vimoratag --help"
grep -qx sweep-task <<< "$commands" && fail "--help lists the internal sweep-task"
[ -e "$pages/man1/vimoratag-sweep-task.1" ] && fail "the internal sweep-task has a page"

check_page() {
  local page=$1
  shift
  render "$page"
  local names
  names=$(help_names "$@")
  [ -n "$names" ] || fail "no options in vimoratag $* --help"
  # An option is on the page when it heads an entry ("       -o, --output FILE"),
  # not when another option's text mentions it.
  while read -r name; do
    grep -qE -- "^ {7}([^ ]+, )*$name(,| |\$)" "$work/page.txt" ||
      fail "$(basename "$page") leaves out $name of vimoratag $* --help"
  done <<< "$names"
}
check_page "$pages/man1/vimoratag.1"
grep -q "^COMMANDS" "$work/page.txt" || fail "vimoratag(1) has no COMMANDS"
cp "$work/page.txt" "$work/vimoratag.txt"
for command in $commands; do
  check_page "$pages/man1/vimoratag-$command.1" "$command"
  grep -qF "vimoratag-$command(1)" "$work/vimoratag.txt" || fail "vimoratag(1) does not point to vimoratag-$command(1)"
done
# A file argument is named as one in --help and on the page.
"$tool" replay --help | grep -qE '^  --video FILE' || fail "replay --help does not name --video's FILE"
"$tool" import --help | grep -qE '^  --dumps DIR' || fail "import --help does not name --dumps's DIR"
"$tool" replay --help | grep -qE ' TEXT +(session|XML|write|libQv|raw NV12|video file)' &&
  fail "replay --help names a file argument TEXT"
render "$pages/man1/vimoratag-replay.1"
grep -qE '^ +--video FILE' "$work/page.txt" || fail "vimoratag-replay(1) does not name --video's FILE"

# Completion, as bash's programmable completion calls it. Each case:
# the words typed (the last one is being completed) | the completions.
cd "$work/tree"
bash --norc --noprofile -c '
  set -u
  source "$1"
  complete -p vimoratag | grep -q -- "-F _vimoratag" || { echo "FAIL: no complete -F _vimoratag"; exit 1; }
  status=0
  while IFS="|" read -r typed expected; do
    read -r -a COMP_WORDS <<< "$typed"
    [[ $typed == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vimoratag
    got=$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " " | sed "s/ $//")
    if [ "$got" != "$expected" ]; then
      echo "FAIL: completing \"$typed\": got \"$got\", expected \"$expected\""
      status=1
    fi
  done <<CASES
vimoratag sw|sweep
vimoratag swe|sweep
vimoratag ch|check-config
vimoratag --vers|--version
vimoratag replay --vi|--video
vimoratag replay --clip|--clip-every --clips
vimoratag sweep --sess|--sessions-per-task
vimoratag replay --video cl|clip.mp4
vimoratag replay --config con|config.xml
vimoratag import x --dumps s|sub.d
vimoratag replay --size |
vimoratag check-config c|clip.mp4 config.xml
vimoratag --library c|clip.mp4 config.xml
vimoratag sweep-task --p|
CASES
  exit $status
' completion "$pages/completions/vimoratag" || fail "the completion does not complete as expected"
echo "the manual pages and the completion behave"
