#!/usr/bin/env bash
# What the tuning numbers say, on the sample session:
#   tuning_numbers_cli.sh SOURCE_DIR TOOL WORK
#  1. evaluate --against: the one request simThresh 0.5 answers otherwise
#     (id 5 found repeating), with its label, and both summaries with their
#     Wilson intervals; exit 0 whether or not answers differ;
#  2. a grid sweep names the keys that changed nothing, writes every
#     variant's answer to every request (the base's are evaluate's), ranks
#     by a second key of one's choice, and writes its provenance beside
#     RESULTS while RESULTS hold nothing of the run;
#  3. a --random draw does not claim what a key changed.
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
expect_status() {  # STATUS COMMAND...: runs it with stdout in out.txt, stderr in err.txt
  local want=$1 got=0
  shift
  "$@" > out.txt 2> err.txt || got=$?
  [ "$got" = "$want" ] || { cat err.txt >&2; fail "exit $got, not $want: $*"; }
}
has_line() {  # FILE LINE: FILE holds LINE whole
  grep -qxF -- "$2" "$1" || { echo "--- $1:" >&2; cat "$1" >&2; fail "no line: $2"; }
}

cp "$src/samples/sample.jsonl" sample.jsonl
cp "$src/data/vimoratag_config.xml" base.xml
sed 's/simThresh="0.8"/simThresh="0.5"/' base.xml > low-sim.xml
cmp -s base.xml low-sim.xml && fail "the base holds no simThresh=\"0.8\""
cat > labels.jsonl <<'LABELS'
{"session":"sample.jsonl","id":1,"best":30,"tolerance":2,"scene":121,"repeats":false}
{"session":"sample.jsonl","id":53,"repeats":true}
{"session":"sample.jsonl","line":245,"best":200,"scene":12}
{"session":"sample.jsonl","id":5,"scene":8,"repeats":true}
LABELS

# 1. Under simThresh 0.5 request 5 repeats too: repeats precision 2 of 2 and
# recall 2 of 2, whose Wilson interval (z = 1.959964, n = 2) is
# [(1 + z^2/4 - z sqrt(z^2/16)) / (1 + z^2/2), 1] = [0.3424, 1]; A's are those
# of tuning_cli.sh.
expect_status 0 "$tool" evaluate --labels labels.jsonl --config base.xml --against low-sim.xml sample.jsonl
a='"requests":4,"bestHitRate":0.5,"bestHitRateCI":[0.09453120573423074,0.9054687942657693],"bestMeanDistance":5.0,"sceneAccuracy":0.6666666666666666,"sceneAccuracyCI":[0.20765960080204765,0.9385080552796037],"repeatPrecision":1.0,"repeatPrecisionCI":[0.20654931437723745,1.0],"repeatRecall":0.5,"repeatRecallCI":[0.09453120573423074,0.9054687942657693],"repeatF1":0.6666666666666666}'
b='"requests":4,"bestHitRate":0.5,"bestHitRateCI":[0.09453120573423074,0.9054687942657693],"bestMeanDistance":5.0,"sceneAccuracy":0.6666666666666666,"sceneAccuracyCI":[0.20765960080204765,0.9385080552796037],"repeatPrecision":1.0,"repeatPrecisionCI":[0.34238022750665303,1.0],"repeatRecall":1.0,"repeatRecallCI":[0.34238022750665303,1.0],"repeatF1":1.0}'
cat > expected.txt <<EXPECTED
{"event":"differs","session":"sample.jsonl","line":307,"id":5,"label":{"scene":8,"repeats":true},"a":{"ret":0,"sceneFound":8,"repeatsFound":false},"b":{"ret":0,"sceneFound":8,"repeatsFound":true}}
{"event":"summary","config":"base.xml",$a
{"event":"summary","config":"low-sim.xml",$b
EXPECTED
diff expected.txt out.txt || fail "evaluate --against's lines"
has_line err.txt "vimoratag evaluate: 1 of 4 labelled requests answered differently (A: base.xml | B: low-sim.xml)"
has_line err.txt "  sample.jsonl line 307 id 5: scene 8: 8 | 8; repeats true: false | true"
has_line err.txt "  repeats     precision 2 of 2 (100.0%, 95% interval 34.2-100.0%), recall 2 of 2 (100.0%, 95% interval 34.2-100.0%), F1 100.0%"
# The same configuration twice: nothing differs, and that is no failure.
expect_status 0 "$tool" evaluate --labels labels.jsonl --config base.xml --against base.xml sample.jsonl
[ "$(grep -c '"event":"differs"' out.txt)" = 0 ] && [ "$(wc -l < out.txt)" = 2 ] || fail "differs lines for one configuration"
has_line err.txt "vimoratag evaluate: 0 of 4 labelled requests answered differently (A: base.xml | B: base.xml)"

# 2. 2 x 2 x 2 variants; simThresh 0.8, mTopK 3 and motionDelayFrame 10 are
# the base's, so variant 3 is the base.
sweep=(sweep --labels labels.jsonl --config base.xml --vary simThresh=0.8,0.5 --vary mTopK=2,3
  --vary motionDelayFrame=10,4 sample.jsonl)
expect_status 0 "$tool" "${sweep[@]}" -j 2 -o results.jsonl --per-request answers.jsonl
has_line err.txt "simThresh: changed 1 of 4 labelled answers (best frame 0, scene 0, repeats 1, failed 0)"
has_line err.txt "mTopK: changed nothing (0 of 4 labelled answers)"
has_line err.txt "motionDelayFrame: changed nothing (0 of 4 labelled answers)"
has_line err.txt "vimoratag sweep: 8 variants over 1 session, ranked by bestHitRate, then sceneAccuracy"
# Every metric ties but repeat precision, recall and F1, which the default keys do not read.
[ "$(grep -cE '^ +[0-9]+ +[0-9]+ (leader|overlaps) ' err.txt)" = 8 ] || fail "8 ranked rows, leader and overlaps"
[ "$(grep -E '^ +[0-9]+ +[0-9]+ ' err.txt | awk '{print $2}' | tr '\n' ' ')" = "1 2 3 4 5 6 7 8 " ] ||
  fail "the default ranking"
[ "$(wc -l < answers.jsonl)" = 32 ] || fail "not 8 variants x 4 requests of answers"
expect_status 0 "$tool" evaluate --labels labels.jsonl --config base.xml sample.jsonl
grep '"event":"request"' out.txt > base-answers.jsonl
grep '^{"variant":3,' answers.jsonl | sed 's/^{"variant":3,/{"event":"request",/' | diff base-answers.jsonl - ||
  fail "the base variant's answers are not evaluate's"
has_line answers.jsonl '{"variant":5,"session":"sample.jsonl","line":307,"id":5,"ret":0,"scene":8,"sceneFound":8,"repeats":true,"repeatsFound":true}'
# Ranked by F1 second: simThresh 0.5 (variants 5-8) has F1 1, 0.8 has 2/3.
expect_status 0 "$tool" "${sweep[@]}" -j 1 -o ranked.jsonl --rank bestHitRate,repeatF1
has_line err.txt "vimoratag sweep: 8 variants over 1 session, ranked by bestHitRate, then repeatF1"
[ "$(grep -E '^ +[0-9]+ +[0-9]+ ' err.txt | awk '{print $2}' | tr '\n' ' ')" = "5 6 7 8 1 2 3 4 " ] ||
  fail "ranked by repeatF1 second"
cmp results.jsonl ranked.jsonl || fail "the ranking or -j changed RESULTS"
expect_status 2 "$tool" "${sweep[@]}" -o x.jsonl --rank bestHitRate,f1
has_line err.txt 'vimoratag sweep: --rank bestHitRate,f1: "f1" is not a metric; expected one of bestHitRate bestMeanDistance sceneAccuracy repeatPrecision repeatRecall repeatF1'
expect_status 0 "$tool" "${sweep[@]}" -o /dev/null
[ ! -e /dev/null.provenance.json ] || fail "a provenance file beside a device"
expect_status 2 "$tool" "${sweep[@]}" -o - --per-request -
has_line err.txt 'vimoratag sweep: --per-request - and -o - would both write to standard output; give one a file'

# Provenance: digests of what was swept, the engine, the command line; RESULTS name no path.
python3 - "$src" <<'CHECK' || fail "results.jsonl.provenance.json"
import hashlib, json, sys
def sha(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()
p = json.load(open("results.jsonl.provenance.json"))
assert p["tool"] == "vimoratag" and p["toolVersion"], p
assert p["library"]["version"].startswith("VimoraTag Version"), p["library"]
assert p["library"]["sha256"] == sha(p["library"]["file"]), p["library"]
assert p["baseConfig"] == {"file": "base.xml", "sha256": sha("base.xml")}, p["baseConfig"]
assert p["labels"] == {"file": "labels.jsonl", "sha256": sha("labels.jsonl")}, p["labels"]
assert p["sessions"] == [{"file": "sample.jsonl", "sha256": sha("sample.jsonl")}], p["sessions"]
assert p["baseValues"] == {"motionDelayFrame": "10", "simThresh": "0.8", "mTopK": "3"}, p["baseValues"]
assert p["engine"] == "local", p["engine"]
assert p["commandLine"][1:4] == ["sweep", "--labels", "labels.jsonl"], p["commandLine"]
assert "--per-request" in p["commandLine"], p["commandLine"]
CHECK
grep -q "$work\|sha256\|local" results.jsonl && fail "RESULTS hold something of the run"
[ ! -e ranked.jsonl.provenance.json ] || grep -q '"bestHitRate,repeatF1"' ranked.jsonl.provenance.json ||
  fail "the second run's provenance is not its own"

# 3. Random draws rarely pair variants that differ in one key alone.
expect_status 0 "$tool" sweep --labels labels.jsonl --vary simThresh=0.5,0.8 --vary mTopK=1,2,3 --random 4 --seed 7 \
  -o random.jsonl --report random.html sample.jsonl
grep -q "changed" err.txt && fail "a random draw claims what a key changed"
grep -qF "What each key changed is not measured" random.html || fail "the page of a random draw"
echo "tuning numbers CLI: all passed"
