# vimoratag's command-line contract: version, usage errors, standard input,
# clear messages, the summary line, --fail-on-error, --timing and the frame
# size check.
#   cmake -DTOOL=<vimoratag> -DLIBRARY=<libQvVimoraTag.so> -DSAMPLE=<sample.jsonl>
#         -DEXPECTED=<sample.expected.jsonl> -DWORK=<scratch dir> -P replay_cli.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# ---- version
foreach(args "--version" "version")
  run_tool(rc so se ${args})
  expect_rc("${rc}" 0 "${args}")
  expect_matches("${so}" "^vimoratag [0-9]+\\.[0-9]+\\.[0-9]+\nlibQvVimoraTag VimoraTag Version V[0-9.]+ \\([^)]*libQvVimoraTag\\.so[^)]*\\)\n$" "${args}")
endforeach()
run_tool(rc so se version --library ${LIBRARY})
expect_rc("${rc}" 0 "version --library")
expect_contains("${so}" "(${LIBRARY})\n" "version --library")
run_tool(rc so se --version --library ${WORK}/no_such_library.so)
expect_rc("${rc}" 1 "--version --library missing")
expect_contains("${se}" "cannot load \"${WORK}/no_such_library.so\"" "--version --library missing")

# ---- usage errors: the usage line and exit 2; --help lists the exit codes
foreach(case "--bogus|usage: vimoratag [--version]" "|usage: vimoratag [--version]"
             "replay|usage: vimoratag replay SESSION|- " "replay --nv12|usage: vimoratag replay SESSION|- "
             "replay --frobnicate x|usage: vimoratag replay " "check-config|usage: vimoratag check-config FILE"
             "version --bogus|usage: vimoratag version")
  split_case("${case}" args usage)
  separate_arguments(args)
  run_tool(rc so se ${args})
  expect_rc("${rc}" 2 "usage error '${args}'")
  expect_contains("${se}" "${usage}" "usage error '${args}'")
endforeach()
run_tool(rc so se --help)
expect_rc("${rc}" 0 "--help")
expect_contains("${so}" "Exit codes:\n  0  success" "--help")
expect_contains("${so}" "\n  2  usage error" "--help")
foreach(command replay check-config version)
  run_tool(rc so se ${command} --help)
  expect_rc("${rc}" 0 "${command} --help")
  expect_contains("${so}" "Exit codes:\n  0  success" "${command} --help")
endforeach()

# ---- the session from standard input, line for line the file's result
run_tool_stdin(${SAMPLE} rc so se replay - --log ${WORK}/stdin.log)
expect_rc("${rc}" 0 "replay -")
file(READ ${EXPECTED} expected)
expect_equal("${so}" "${expected}" "replay - (standard input)")
expect_equal("${se}" "vimoratag replay: frames 420, refused 0 (-1); tag requests 9, failed 0; resets 1\n"
             "replay - summary")

# ---- raw NV12 from standard input until it ends: five 16x12 frames of 288 bytes
string(REPEAT "x" 1440 five_frames)
file(WRITE ${WORK}/five.nv12 "${five_frames}")
run_tool(rc file_out se replay --nv12 ${WORK}/five.nv12 --size 16x12 --clip-every 2 --frames --log ${WORK}/v.log)
expect_rc("${rc}" 0 "replay --nv12 FILE")
run_tool_stdin(${WORK}/five.nv12 rc pipe_out se replay --nv12 - --size 16x12 --clip-every 2 --frames
               --log ${WORK}/v.log)
expect_rc("${rc}" 0 "replay --nv12 -")
expect_equal("${pipe_out}" "${file_out}" "--nv12 - against --nv12 FILE")
string(REGEX MATCHALL "\"event\":\"tag\",\"line\":[0-9]+" tags "${pipe_out}")
expect_equal("${tags}" "\"event\":\"tag\",\"line\":2;\"event\":\"tag\",\"line\":4;\"event\":\"tag\",\"line\":5"
             "--nv12 - clips")
expect_equal("${se}" "vimoratag replay: frames 5, refused 0 (-1); tag requests 3, failed 0; resets 0\n"
             "--nv12 - summary")
file(WRITE ${WORK}/partial.nv12 "${five_frames}xxxx")
run_tool_stdin(${WORK}/partial.nv12 rc so se replay --nv12 - --size 16x12 --log ${WORK}/v.log)
expect_rc("${rc}" 2 "--nv12 - ending inside a frame")
expect_contains("${se}" "standard input ends inside frame 5: 4 of 288 bytes\n" "--nv12 - ending inside a frame")

# ---- sizes the library cannot take are refused before the first frame
run_tool(rc so se replay --nv12 ${WORK}/five.nv12 --size 1280x720)
expect_rc("${rc}" 2 "--size 1280x720")
expect_equal("${so}" "" "--size 1280x720 stdout")
expect_equal("${se}" "vimoratag replay: --size 1280x720: the library cannot take this frame size: the centre crop of 1280x720 is 768x432, 497664 bytes of NV12; the library's crop must fit 460800 bytes and 800x800
use 1230x692 instead (the same aspect), for example:
  ffmpeg -i INPUT -vf scale=1230:692 -pix_fmt nv12 -f rawvideo - | vimoratag replay --nv12 - --size 1230x692\n"
  "--size 1280x720")

# ---- directories, empty sessions and videos
run_tool(rc so se replay ${WORK})
expect_rc("${rc}" 2 "session directory")
expect_contains("${se}" "cannot read session \"${WORK}\": is a directory" "session directory")
run_tool(rc so se replay --nv12 ${WORK} --size 16x12)
expect_rc("${rc}" 2 "video directory")
expect_contains("${se}" "cannot read \"${WORK}\": is a directory" "video directory")
file(WRITE ${WORK}/empty.jsonl "\n\n")
run_tool(rc so se replay ${WORK}/empty.jsonl --log ${WORK}/e.log)
expect_rc("${rc}" 0 "empty session")
expect_equal("${se}" "vimoratag replay: warning: the session holds no events
vimoratag replay: frames 0, refused 0 (-1); tag requests 0, failed 0; resets 0\n" "empty session")
file(WRITE ${WORK}/empty.nv12 "")
run_tool(rc so se replay --nv12 ${WORK}/empty.nv12 --size 16x12)
expect_rc("${rc}" 2 "empty video")
expect_contains("${se}" "\"${WORK}/empty.nv12\" holds no frames" "empty video")

# ---- --fail-on-error: any -1 of the library exits 1
file(WRITE ${WORK}/refused.jsonl
  "{\"frame\":{\"angle\":45,\"image\":{\"w\":16,\"h\":12,\"stridew\":16,\"data\":{\"pattern\":\"solid\"}}}}\n"
  "{\"tag\":{\"id\":-1}}\n{\"reset\":{}}\n")
run_tool(rc so se replay ${WORK}/refused.jsonl --log ${WORK}/r.log)
expect_rc("${rc}" 0 "a refused frame without --fail-on-error")
expect_equal("${se}" "vimoratag replay: frames 1, refused 1 (-1); tag requests 1, failed 1; resets 1\n"
             "summary of refused calls")
run_tool(rc so se replay ${WORK}/refused.jsonl --log ${WORK}/r.log --fail-on-error)
expect_rc("${rc}" 1 "--fail-on-error")

# ---- --timing: per function count, total, mean and maximum, wall time, frames per second
run_tool(rc so se replay ${SAMPLE} --log ${WORK}/t.log --timing)
expect_rc("${rc}" 0 "--timing")
set(ms "[0-9]+\\.[0-9][0-9][0-9] ms")
expect_matches("${se}" "^vimoratag replay: timing: Process 420 calls, total ${ms}, mean ${ms}, max ${ms}
vimoratag replay: timing: GetTag  9 calls, total ${ms}, mean ${ms}, max ${ms}
vimoratag replay: timing: Reset   1 calls, total ${ms}, mean ${ms}, max ${ms}
vimoratag replay: timing: wall ${ms}, [0-9]+\\.[0-9] frames per second
vimoratag replay: frames 420, refused 0 \\(-1\\); tag requests 9, failed 0; resets 1\n$" "--timing")
message(STATUS "replay behaves")
