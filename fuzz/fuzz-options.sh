# The libFuzzer options of each target, for .ci/run and fuzz/run-long.sh:
# its dictionary and the largest input worth trying. Sourced; $root is the
# source tree.
fuzz_options() {
  case $1 in
    config_fuzzer) echo "-dict=$root/fuzz/config.dict" ;;
    # A program of a few hundred operations; longer ones only repeat.
    process_fuzzer) echo "-dict=$root/fuzz/process.dict -max_len=4096" ;;
    session_fuzzer) echo "-dict=$root/fuzz/session.dict -max_len=16384" ;;
    capture_fuzzer) echo "-dict=$root/fuzz/capture.dict -max_len=16384" ;;
    # A still's few XMP values and the boxes of a short video.
    photo_container_fuzzer) echo "-dict=$root/fuzz/photo_container.dict -max_len=8192" ;;
    labels_fuzzer) echo "-dict=$root/fuzz/labels.dict -max_len=4096" ;;
    # plan.json of a few sessions, variants and tasks, or one part line.
    sweep_plan_fuzzer) echo "-dict=$root/fuzz/sweep_plan.dict -max_len=8192" ;;
    vary_fuzzer) echo "-dict=$root/fuzz/vary.dict -max_len=512" ;;
    clips_fuzzer) echo "-max_len=2048" ;;
    # A provenance record, or Slurm's answers with a status line and a log tail.
    sweep_records_fuzzer) echo "-max_len=4096" ;;
    *) echo "" ;;
  esac
}
