#!/usr/bin/env bash
# evaluate and the local sweep on the sample session and a short cut of it:
#   tuning_cli.sh SOURCE_DIR TOOL WORK
#  1. evaluate's lines for four labels, each metric of the summary worked
#     out by hand from the request lines above it;
#  2. bad input: a session of -, a bad label line, a label of no session;
#  3. a sweep gives the same RESULTS with -j 1 and -j 3, its variant at the
#     base's value the summary evaluate gives, and a session whose name
#     holds quotes, spaces and $(...) is only a name;
#  4. a random sweep is the same whatever -j; bad keys, values and BASE;
#  5. a task of more variants than one pass takes gives what two tasks give.
set -euo pipefail
src=$1
tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_status() {  # STATUS COMMAND...: runs it with stderr in err.txt
  local want=$1 got=0
  shift
  "$@" > out.txt 2> err.txt || got=$?
  [ "$got" = "$want" ] || { cat err.txt >&2; fail "exit $got, not $want: $*"; }
}
expect_err() {  # TEXT: the whole of err.txt
  [ "$(cat err.txt)" = "$1" ] || { echo "--- err.txt:" >&2; cat err.txt >&2; fail "expected: $1"; }
}

cp "$src/samples/sample.jsonl" sample.jsonl
odd='odd "name" $(touch pwned).jsonl'
head -n 184 sample.jsonl > "$odd"

# 1. Request 4 (line 245): best frame 210 found, 200 labelled; scene 18 found, 12 labelled.
cat > labels.jsonl <<'LABELS'
{"session":"sample.jsonl","id":1,"best":30,"tolerance":2,"scene":121,"repeats":false}
{"session":"sample.jsonl","id":53,"repeats":true}
{"session":"sample.jsonl","line":245,"best":200,"scene":12}
{"session":"sample.jsonl","id":5,"scene":8,"repeats":true}
LABELS
expect_status 0 "$tool" evaluate --labels labels.jsonl sample.jsonl
# best: 1 of 2 hit, distances 0 and 10; scene: 2 of 3; repeats: 1 found, right; 1 of 2 true found;
# F1 2*1/(1+2). Wilson 95 % intervals (z = 1.959964): 1 of 2 is [0.0945, 0.9055], 2 of 3
# [0.2077, 0.9385], 1 of 1 [0.2065, 1].
cat > expected.jsonl <<'EXPECTED'
{"event":"request","session":"sample.jsonl","line":61,"id":1,"ret":0,"best":30,"tolerance":2,"bestFound":30,"bestDistance":0,"bestHit":true,"scene":121,"sceneFound":121,"repeats":false,"repeatsFound":false}
{"event":"request","session":"sample.jsonl","line":184,"id":53,"ret":0,"repeats":true,"repeatsFound":true}
{"event":"request","session":"sample.jsonl","line":245,"id":4,"ret":0,"best":200,"tolerance":0,"bestFound":210,"bestDistance":10,"bestHit":false,"scene":12,"sceneFound":18}
{"event":"request","session":"sample.jsonl","line":307,"id":5,"ret":0,"scene":8,"sceneFound":8,"repeats":true,"repeatsFound":false}
{"event":"summary","requests":4,"bestHitRate":0.5,"bestHitRateCI":[0.09453120573423074,0.9054687942657693],"bestMeanDistance":5.0,"sceneAccuracy":0.6666666666666666,"sceneAccuracyCI":[0.20765960080204765,0.9385080552796037],"repeatPrecision":1.0,"repeatPrecisionCI":[0.20654931437723745,1.0],"repeatRecall":0.5,"repeatRecallCI":[0.09453120573423074,0.9054687942657693],"repeatF1":0.6666666666666666}
EXPECTED
diff expected.jsonl out.txt || fail "evaluate's lines"
grep -qxF "  best frame  1 of 2 within tolerance (50.0%, 95% interval 9.5-90.5%), mean distance 5.00 frames over 2 found" err.txt ||
  fail "evaluate's table"
grep -qE "^  12 Dog +0 +1 +0$" err.txt && grep -qE "^  labelled . found +8 +18 +121$" err.txt || fail "the scene confusion table"

# 2. Bad input.
expect_status 2 "$tool" evaluate --labels labels.jsonl -
expect_err "vimoratag evaluate: a session of - (standard input) cannot be replayed more than once; give the session as a file"
printf '{"session":"sample.jsonl","id":1,"best":30}\n{"session":"sample.jsonl","id":2,"scene":"Cat"}\n' > bad.jsonl
expect_status 2 "$tool" evaluate --labels bad.jsonl sample.jsonl
expect_err 'vimoratag evaluate: bad.jsonl:2: scene: expected an integer, got "Cat"'
expect_status 2 "$tool" evaluate --labels labels.jsonl "$odd"
expect_err 'vimoratag evaluate: labels.jsonl: no label names one of the sessions given (4 labels of other sessions)'
expect_status 2 "$tool" evaluate --labels labels.jsonl sample.jsonl sample.jsonl
expect_err 'vimoratag evaluate: session "sample.jsonl" is given twice'
printf '{"session":"sample.jsonl","id":99,"best":30}\n' > bad.jsonl
expect_status 2 "$tool" evaluate --labels bad.jsonl sample.jsonl
expect_err 'vimoratag evaluate: bad.jsonl:1: no tag request with id 99 in "sample.jsonl"'

# 3. A sweep over both sessions; the cut's labels name it by its odd name.
cp labels.jsonl sweep-labels.jsonl
printf '%s\n' "{\"session\":\"odd \\\"name\\\" \$(touch pwned).jsonl\",\"id\":3,\"scene\":11,\"repeats\":false}" >> sweep-labels.jsonl
sweep=(sweep --labels sweep-labels.jsonl --vary simThresh=0.5,0.8 --vary mTopK=1:3:1 sample.jsonl "$odd")
expect_status 0 "$tool" "${sweep[@]}" -j 1 -o j1.jsonl
expect_status 0 "$tool" "${sweep[@]}" -j 3 -o j3.jsonl --report sweep.html
cmp j1.jsonl j3.jsonl || fail "-j 1 and -j 3 differ"
[ ! -e pwned ] || fail "a session's name reached a shell"
[ "$(wc -l < j1.jsonl)" = 6 ] || fail "6 variants, not $(wc -l < j1.jsonl)"
[[ "$(sed -n 2p j1.jsonl)" == '{"variant":2,"values":{"simThresh":"0.5","mTopK":"2"},"summary":{"requests":5,'* ]] ||
  fail "variant 2 is not simThresh 0.5, mTopK 2: $(sed -n 2p j1.jsonl)"
expect_status 0 "$tool" evaluate --labels sweep-labels.jsonl sample.jsonl "$odd"
summary=$(tail -n 1 out.txt | sed 's/^{"event":"summary",/{/')
# simThresh 0.8 and mTopK 3 are the base's values: variant 6 is the base.
[ "$(sed -n 6p j1.jsonl)" = "{\"variant\":6,\"values\":{\"simThresh\":\"0.8\",\"mTopK\":\"3\"},\"summary\":$summary}" ] ||
  fail "the base's variant differs from evaluate: $(sed -n 6p j1.jsonl) vs $summary"
grep -q '<script>window.sweepData=' sweep.html || fail "the sweep page holds no data"

# 4. Random draws, and what is refused before anything runs.
random=(sweep --labels labels.jsonl --vary simThresh=0.1:0.9:0.1 --vary mTopK=1,2,3 --random 4 --seed 7 sample.jsonl)
expect_status 0 "$tool" "${random[@]}" -j 1 -o r1.jsonl
expect_status 0 "$tool" "${random[@]}" -j 2 -o r2.jsonl
cmp r1.jsonl r2.jsonl || fail "a random sweep differs with -j"
[ "$(wc -l < r1.jsonl)" = 4 ] || fail "4 random variants"
expect_status 2 "$tool" sweep --labels labels.jsonl --vary simThres=0.5 -o x.jsonl sample.jsonl
expect_err 'vimoratag sweep: --vary simThres=0.5: no configuration value is named "simThres"'
expect_status 2 "$tool" sweep --labels labels.jsonl --vary simThresh=0.5,1.5 -o x.jsonl sample.jsonl
expect_err 'vimoratag sweep: --vary simThresh=0.5,1.5: simThresh="1.5": outside 0..1; reads 1.5'
expect_status 2 "$tool" sweep --labels labels.jsonl --vary simThresh=0.5 -j 5000 -o x.jsonl sample.jsonl
expect_err 'vimoratag sweep: -j 5000: at most 1024'
expect_status 2 "$tool" sweep --labels labels.jsonl --vary simThresh=0.5 --random 3 -o x.jsonl sample.jsonl
expect_err 'vimoratag sweep: --random N needs --seed S'
sed 's/mTopK="3"/mTopK="03"/' "$src/data/vimoratag_config.xml" > base.xml
expect_status 1 "$tool" sweep --labels labels.jsonl --config base.xml --vary simThresh=0.5 -o x.jsonl sample.jsonl
grep -qF 'base.xml:51: warning: position 23 mTopK="03": leading zero: read as octal; reads 3' err.txt ||
  fail "the bad BASE's finding"
[ ! -e x.jsonl ] || fail "a refused sweep wrote results"

# 5. 286 variants in one task are replayed in two passes of the session (an
# analyzer keeps a log file open); -j 2 makes two tasks of one pass each.
head -n 61 sample.jsonl > first-clip.jsonl
printf '%s\n' '{"session":"first-clip.jsonl","id":1,"best":30,"tolerance":3}' > first-labels.jsonl
many=(sweep --labels first-labels.jsonl --vary mTopK=1:286:1 first-clip.jsonl)
expect_status 0 "$tool" "${many[@]}" -j 1 -o m1.jsonl
expect_status 0 "$tool" "${many[@]}" -j 2 -o m2.jsonl
cmp m1.jsonl m2.jsonl || fail "a task of two passes differs from two tasks"
[ "$(sed -n 286p m1.jsonl | cut -c1-40)" = '{"variant":286,"values":{"mTopK":"286"},' ] || fail "variant 286: $(sed -n 286p m1.jsonl)"
echo "tuning CLI: all passed"
