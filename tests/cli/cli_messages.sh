#!/usr/bin/env bash
# The tool's one habit for messages, across its commands:
#   cli_messages.sh SOURCE_DIR TOOL WORK HAVE_PHOTOS
# - a table of bad inputs: each exits with its code and says, on standard
#   error, "vimoratag COMMAND: " and the problem with its reason (the exact
#   line); every other line of the tool starts with the prefix too, and no
#   line carries a raw control byte or invalid UTF-8;
# - replay, evaluate and photos warn once of each configuration value the
#   library reads differently, in check-config --strict's words;
# - nothing to do is success with a warning (photos without a moving photo);
# - the progress line: off a terminal only with --progress, on a terminal
#   always.
set -euo pipefail
src=$1
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$3
have_photos=$4
rm -rf "$work"
mkdir -p "$work/nophotos"
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cp "$src/samples/sample.jsonl" sample.jsonl
echo '{"session":"sample.jsonl","id":1,"best":30}' > labels.jsonl
printf '\x90\x91binary\n' > binary.jsonl
printf '{"session":"sample.jsonl","id":1,"best":30}\n\x90\x1b[31m\n' > binary-labels.jsonl
head -c 1000 /dev/zero > short.nv12
: > nophotos/notes.txt
sed 's/mFrameBlock="[^"]*"/mFrameBlock="500"/' "$src/data/vimoratag_config.xml" > block.xml
block_line=$(grep -n 'mFrameBlock="500"' block.xml | cut -d: -f1)
block_warning="block.xml:$block_line: warning: position 24 mFrameBlock=\"500\": outside 1..120; reads 500"
esc=$(printf 'bad\033name.xml')

# The library's log lines, the usage lines after a usage error and the rows
# of evaluate's and sweep's tables (below a line with the prefix) are not
# messages of the tool.
tool_lines() {
  grep -avE '^([DIWE]/VimoraTag: |usage: |run .vimoratag --help| |rank variant )' "$1" || true
}

check_lines() {  # FILE COMMAND: every tool line has the prefix, no raw byte
  local bad
  bad=$(tool_lines "$1" | grep -av "^vimoratag $2: " || true)
  [ -z "$bad" ] || fail "vimoratag $2: lines without the prefix: $bad"
  tool_lines "$1" > lines.txt
  LC_ALL=C grep -aqP '[\x00-\x08\x0b-\x1f\x7f]' lines.txt && fail "vimoratag $2: a raw control byte in: $(cat -v lines.txt)"
  iconv -f UTF-8 -t UTF-8 lines.txt > /dev/null 2>&1 || fail "vimoratag $2: invalid UTF-8 in: $(cat -v lines.txt)"
  return 0
}

# command | arguments (one word per ;) | exit code | the exact line
cases=(
  "check-config|nosuch.xml|1|vimoratag check-config: cannot read \"nosuch.xml\": No such file or directory"
  "check-config|$esc|1|vimoratag check-config: cannot read \"bad\\x1bname.xml\": No such file or directory"
  "replay|--config;nosuch.xml;sample.jsonl|1|vimoratag replay: VimoraTagInit failed with configuration \"nosuch.xml\": cannot read \"nosuch.xml\": No such file or directory"
  "replay|binary.jsonl|2|vimoratag replay: binary.jsonl:1: invalid JSON at column 1: syntax error while parsing value - invalid literal; last read: '\\x90'"
  "replay|--nv12;short.nv12;--size;64x48|2|vimoratag replay: \"short.nv12\" holds 1000 bytes, not a whole number of 64x48 NV12 frames of 4608 bytes: 0 frames and 1000 bytes over; no common size divides it"
  "replay|--bogus|2|vimoratag replay: The following argument was not expected: --bogus"
  "replay|--size;64x48;sample.jsonl|2|vimoratag replay: --size needs --nv12 or --video"
  "evaluate|--labels;nosuch.jsonl;sample.jsonl|2|vimoratag evaluate: cannot read labels \"nosuch.jsonl\": No such file or directory"
  "evaluate|--labels;binary-labels.jsonl;sample.jsonl|2|vimoratag evaluate: binary-labels.jsonl:2: invalid JSON at column 1: syntax error while parsing value - invalid literal; last read: '\\x90'"
  "import|nosuch.txt;-o;out.jsonl|2|vimoratag import: cannot open capture \"nosuch.txt\": No such file or directory"
  "report|nosuch.jsonl;-o;out.html|2|vimoratag report: cannot open session \"nosuch.jsonl\": No such file or directory"
  "sweep|--labels;labels.jsonl;--vary;simThresh=0.5,0.9;-o;r.jsonl;nosuch.jsonl|2|vimoratag sweep: cannot read session \"nosuch.jsonl\": no such file"
  "version|--library;nosuch.so|1|vimoratag version: cannot load \"nosuch.so\": nosuch.so: cannot open shared object file: No such file or directory"
)
if [ "$have_photos" = ON ]; then
  cases+=("photos|/nonexistent|2|vimoratag photos: /nonexistent: no such file or folder")
fi
for case in "${cases[@]}"; do
  IFS='|' read -r command args code line <<< "$case"
  IFS=';' read -r -a words <<< "$args"
  status=0
  "$tool" "$command" "${words[@]}" > out.txt 2> err.txt || status=$?
  [ "$status" = "$code" ] || fail "vimoratag $command $args: exit $status, expected $code: $(cat -v err.txt)"
  grep -qxF -- "$line" err.txt || fail "vimoratag $command $args: no line \"$line\" in: $(cat -v err.txt)"
  check_lines err.txt "$command"
done
"$tool" > out.txt 2> err.txt && fail "no command: exit 0"
grep -qxF "vimoratag: no command given" err.txt || fail "no command: $(cat err.txt)"

# Values the library reads differently: one warning each, in check-config's words.
"$tool" check-config block.xml --strict > /dev/null 2> err.txt && fail "check-config --strict takes block.xml"
grep -qxF "vimoratag check-config: $block_warning" err.txt || fail "check-config's words: $(cat err.txt)"
warn_once() {  # COMMAND ARGS...: exits 0 and warns exactly once
  local command=$1
  "$tool" "$@" > out.txt 2> err.txt || fail "$command with block.xml failed: $(cat err.txt)"
  [ "$(grep -cxF "vimoratag $command: $block_warning" err.txt)" = 1 ] ||
    fail "$command does not warn once of mFrameBlock: $(cat err.txt)"
  check_lines err.txt "$command"
}
warn_once replay --config block.xml sample.jsonl
cp sample.jsonl second.jsonl
echo '{"session":"second.jsonl","id":1,"best":30}' >> labels.jsonl
warn_once evaluate --config block.xml --labels labels.jsonl sample.jsonl second.jsonl
"$tool" replay sample.jsonl > /dev/null 2> err.txt
grep -q "warning" err.txt && fail "replay warns of the shipped configuration: $(cat err.txt)"

if [ "$have_photos" = ON ]; then
  # Nothing to do: success with a warning.
  warn_once photos --config block.xml nophotos
  grep -qxF "vimoratag photos: warning: no moving photo among 1 file" err.txt || fail "photos without one: $(cat err.txt)"
fi

# The progress line: not in a log unless asked; asked, plain lines.
"$tool" evaluate --labels labels.jsonl sample.jsonl second.jsonl > /dev/null 2> err.txt
grep -q "^evaluate: session" err.txt && fail "evaluate writes its progress off a terminal"
"$tool" evaluate --progress --labels labels.jsonl sample.jsonl second.jsonl > /dev/null 2> err.txt
grep -qxF "evaluate: session 1 of 2, sample.jsonl" err.txt || fail "evaluate --progress: $(cat -v err.txt)"
grep -q $'\033' err.txt && fail "evaluate --progress writes terminal controls into a file"
"$tool" replay --progress sample.jsonl > /dev/null 2> err.txt
grep -qE "^replay: line [0-9]+, [0-9]+ frames, [0-9]+ tag requests$" err.txt || fail "replay --progress: $(cat err.txt)"
"$tool" replay sample.jsonl > /dev/null 2> err.txt
grep -q "^replay: line" err.txt && fail "replay writes its progress off a terminal"
head -n 1 labels.jsonl > sample-labels.jsonl
"$tool" sweep --progress --labels sample-labels.jsonl --vary simThresh=0.5,0.9 -o r.jsonl sample.jsonl 2> err.txt ||
  fail "sweep --progress failed: $(cat err.txt)"
grep -qE "^sweep: 0 of [0-9]+ tasks done, [0-9]+ running$" err.txt || fail "sweep --progress: $(cat err.txt)"
# On a terminal it is drawn in place and erased.
if command -v script > /dev/null; then
  script -qec "$tool evaluate --labels labels.jsonl sample.jsonl second.jsonl" /dev/null > tty.txt
  grep -qaF $'\r\033[Kevaluate: session 1 of 2, sample.jsonl\r\033[K' tty.txt ||
    fail "evaluate on a terminal: $(cat -v tty.txt | head -c 600)"
fi
echo "the messages follow the habit"
