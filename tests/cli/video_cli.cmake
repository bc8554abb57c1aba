# vimoratag replay --video and --detect on short clips that ffmpeg makes from
# real photographs (tests/data/photos) and its test patterns: a scene cut, a
# pan, a dark stretch, a 1280x720 clip, damaged files, standard input, saved
# sessions and the thread count. The detectors are OpenCV's real cascades.
#   cmake -DTOOL=<vimoratag> -DFFMPEG=<ffmpeg> -DPHOTOS=<tests/data/photos> -DDETECT=ON|OFF
#         [-DPYTHON=<python3>] -DWORK=<scratch dir> -P video_cli.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(make_clip name)
  execute_process(COMMAND ${FFMPEG} -v error -y -nostdin ${ARGN} ${WORK}/${name}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not make ${name}: ${err}")
  endif()
endfunction()

# The number of times `needle` occurs in `text`.
function(count_of text needle out)
  string(LENGTH "${text}" before)
  string(REPLACE "${needle}" "" rest "${text}")
  string(LENGTH "${rest}" after)
  string(LENGTH "${needle}" width)
  math(EXPR n "(${before} - ${after}) / ${width}")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

set(x264 -pix_fmt yuv420p -c:v libx264 -preset veryfast)

# ---- a 20 fps pan across a photograph: frame times from the stream, clips every 4 frames
make_clip(pan.mp4 -loop 1 -i ${PHOTOS}/basketball1.png
  -vf "scale=960:480,setsar=1,crop=640:480:x='n*40':y=0" -r 20 -frames:v 8 ${x264})
run_tool(rc so se replay --video ${WORK}/pan.mp4 --clip-every 4 --frames --log ${WORK}/pan.log
         --save-session ${WORK}/pan/run.jsonl)
expect_rc("${rc}" 2 "--save-session into a missing folder")
expect_contains("${se}" "cannot write session \"${WORK}/pan/run.jsonl\": No such file or directory" "missing folder")
file(MAKE_DIRECTORY ${WORK}/pan)
run_tool(rc so se replay --video ${WORK}/pan.mp4 --clip-every 4 --frames --log ${WORK}/pan.log
         --save-session ${WORK}/pan/run.jsonl)
expect_rc("${rc}" 0 "pan")
expect_equal("${se}" "vimoratag replay: frames 8, refused 0 (-1); tag requests 2, failed 0; resets 0; dropped 0 (undecodable)\n" "pan summary")
expect_contains("${so}" "{\"event\":\"frame\",\"line\":1,\"frameNumber\":0,\"frameTime\":0,\"heatEscape\":0,\"ret\":0," "pan frame 0")
expect_contains("${so}" "{\"event\":\"frame\",\"line\":9,\"frameNumber\":7,\"frameTime\":350,\"heatEscape\":0,\"ret\":0," "pan frame 7")
expect_contains("${so}" "{\"event\":\"tag\",\"line\":5,\"id\":0,\"ret\":0," "pan tag 0")
expect_contains("${so}" "{\"event\":\"tag\",\"line\":10,\"id\":1,\"ret\":0," "pan tag 1")
file(READ ${WORK}/pan/run.jsonl pan_session)
expect_contains("${pan_session}" "\n{\"tag\":{\"captureTimestamp\":250,\"endTimestamp\":350,\"id\":1,\"startTimestamp\":200}}\n" "pan saved tag")
expect_contains("${pan_session}" "\"image\":{\"data\":{\"frame\":7,\"video\":\"run.nv12\"},\"ds\":460800,\"h\":480,\"stridew\":640,\"w\":640}" "pan saved image")
file(SIZE ${WORK}/pan/run.nv12 pan_bytes)
expect_equal("${pan_bytes}" "3686400" "pan saved video: 8 frames of 640x480")
# The saved session replays to the same lines, without the decoder.
run_tool(rc replayed se replay ${WORK}/pan/run.jsonl --frames --log ${WORK}/pan.log)
expect_rc("${rc}" 0 "pan saved session")
expect_equal("${replayed}" "${so}" "pan: the saved session against the video")

# ---- the same replay saved with FFV1 frames: a fraction of the bytes, the same lines byte for byte
run_tool(rc ffv1_out se replay --video ${WORK}/pan.mp4 --clip-every 4 --frames --log ${WORK}/pan.log
         --save-session ${WORK}/pan/ffv1.jsonl --session-frames ffv1)
expect_rc("${rc}" 0 "pan, FFV1 frames")
expect_equal("${ffv1_out}" "${so}" "pan, FFV1 frames: the replay itself")
file(READ ${WORK}/pan/ffv1.jsonl ffv1_session)
expect_matches("${ffv1_session}" "\"image\":{\"data\":{\"crc32\":[0-9]+,\"format\":\"ffv1\",\"frame\":7,\"video\":\"ffv1.mkv\"},\"ds\":460800," "pan saved FFV1 image")
if(EXISTS ${WORK}/pan/ffv1.nv12)
  message(FATAL_ERROR "--session-frames ffv1 wrote raw frames too")
endif()
file(SIZE ${WORK}/pan/ffv1.mkv ffv1_bytes)
if(NOT ffv1_bytes GREATER 0 OR NOT ffv1_bytes LESS 1843200)
  message(FATAL_ERROR "pan saved FFV1 video: ${ffv1_bytes} bytes, expected under half the raw 3686400")
endif()
run_tool(rc replayed se replay ${WORK}/pan/ffv1.jsonl --frames --log ${WORK}/pan.log)
expect_rc("${rc}" 0 "pan saved FFV1 session")
expect_equal("${replayed}" "${so}" "pan: the saved FFV1 session against the video")
# An FFV1 video of fewer frames than its session names, a missing one, and the option's own errors.
make_clip(pan/cut.mkv -i ${WORK}/pan/ffv1.mkv -c copy -frames:v 5)
string(REPLACE "ffv1.mkv" "cut.mkv" cut_session "${ffv1_session}")
file(WRITE ${WORK}/pan/cut.jsonl "${cut_session}")
string(REPLACE "ffv1.mkv" "gone.mkv" gone_session "${ffv1_session}")
file(WRITE ${WORK}/pan/gone.jsonl "${gone_session}")
foreach(case "cut.jsonl|cut.jsonl:7: frame.image.data.frame: frame 5 lies beyond the 5 frames of \"${WORK}/pan/cut.mkv\""
             "gone.jsonl|gone.jsonl:1: frame.image.data.video: cannot open \"${WORK}/pan/gone.mkv\": No such file or directory")
  split_case("${case}" name message)
  run_tool(rc replayed se replay ${WORK}/pan/${name} --log ${WORK}/pan.log)
  expect_rc("${rc}" 2 "FFV1 session ${name}")
  expect_contains("${se}" "vimoratag replay: ${WORK}/pan/${message}\n" "FFV1 session ${name}")
endforeach()
# Two bytes flipped inside the FFV1 video: libavcodec conceals the damaged
# slice, and the frame's checksum in the session refuses what it decodes to.
if(PYTHON)
  execute_process(COMMAND ${PYTHON} -c "
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
d[len(d) // 2] ^= 0xFF
d[len(d) // 2 + 1] ^= 0x55
open(sys.argv[2], 'wb').write(d)
" ${WORK}/pan/ffv1.mkv ${WORK}/pan/flipped.mkv RESULT_VARIABLE rc)
  expect_rc("${rc}" 0 "damaging ffv1.mkv")
  string(REPLACE "ffv1.mkv" "flipped.mkv" flipped_session "${ffv1_session}")
  file(WRITE ${WORK}/pan/flipped.jsonl "${flipped_session}")
  run_tool(rc replayed se replay ${WORK}/pan/flipped.jsonl --log ${WORK}/pan.log)
  expect_rc("${rc}" 2 "a damaged FFV1 video")
  expect_matches("${se}" "flipped.jsonl:[0-9]+: frame.image.data.crc32: frame [0-9] of \"[^\"]*/flipped.mkv\" decodes to other bytes than were saved \\(CRC-32 [0-9]+, not [0-9]+\\): the video is damaged\n" "a damaged FFV1 video")
endif()
foreach(case "--session-frames;ffv1|vimoratag replay: --session-frames requires --save-session"
             "--session-frames;h264;--save-session;${WORK}/pan/x.jsonl|vimoratag replay: --session-frames: h264 not in {raw,ffv1}")
  split_case("${case}" args message)
  run_tool(rc so2 se replay --video ${WORK}/pan.mp4 ${args})
  expect_rc("${rc}" 2 "${args}")
  expect_contains("${se}" "${message}\n" "${args}")
endforeach()

# ---- clips by time and by frame range; errors in the clips file
file(WRITE ${WORK}/clips.jsonl "{\"id\":7,\"start\":100,\"end\":300}\n\n{\"startFrame\":5,\"endFrame\":7,\"captureFrame\":7}\n{\"startFrame\":6,\"endFrame\":9}\n")
run_tool(rc so se replay --video ${WORK}/pan.mp4 --clips ${WORK}/clips.jsonl --log ${WORK}/pan.log
         --save-session ${WORK}/clips_run.jsonl)
expect_rc("${rc}" 0 "--clips")
expect_contains("${se}" "vimoratag replay: warning: ${WORK}/clips.jsonl:4: endFrame 9 lies past the video's last frame 7; the clip is not asked for\n" "--clips past the end")
expect_contains("${se}" "frames 8, refused 0 (-1); tag requests 2, failed 0;" "--clips summary")
file(STRINGS ${WORK}/clips_run.jsonl lines)
list(GET lines 7 line8)
list(GET lines 9 line10)
expect_equal("${line8}" "{\"tag\":{\"captureTimestamp\":200,\"endTimestamp\":300,\"id\":7,\"startTimestamp\":100}}" "clip by time, asked before the frame after its end")
expect_equal("${line10}" "{\"tag\":{\"captureTimestamp\":350,\"endTimestamp\":350,\"id\":1,\"startTimestamp\":250}}" "clip by frames, id by its place in the file")
foreach(case "{\"startFrame\":3}|clips.jsonl:1: endFrame: missing"
             "{\"start\":1,\"endFrame\":3}|clips.jsonl:1: give either start/end/capture (times) or startFrame/endFrame/captureFrame, not both"
             "{\"start\":1,\"end\":2,\"stop\":3}|clips.jsonl:1: stop: unknown key"
             "{\"startFrame\":-1,\"endFrame\":3}|clips.jsonl:1: startFrame: value -1 is out of range 0..2147483647")
  split_case("${case}" line message)
  file(WRITE ${WORK}/bad/clips.jsonl "${line}\n")
  run_tool(rc so se replay --video ${WORK}/pan.mp4 --clips ${WORK}/bad/clips.jsonl)
  expect_rc("${rc}" 2 "clips '${line}'")
  expect_equal("${se}" "vimoratag replay: ${WORK}/bad/${message}\n" "clips '${line}'")
endforeach()
run_tool(rc so se replay --video ${WORK}/pan.mp4 --clips ${WORK}/clips.jsonl --clip-every 3)
expect_rc("${rc}" 2 "--clips with --clip-every")
run_tool(rc so se replay --video ${WORK}/pan.mp4 --detect-threads 2)
expect_rc("${rc}" 2 "--detect-threads without --detect")
expect_contains("${se}" "vimoratag replay: --detect-threads needs --detect\n" "--detect-threads without --detect")

# ---- standard input: a stream container through a pipe gives the file's lines
make_clip(pan.mkv -i ${WORK}/pan.mp4 -c copy)
run_tool(rc file_out se replay --video ${WORK}/pan.mkv --frames --log ${WORK}/pan.log)
run_tool_stdin(${WORK}/pan.mkv rc pipe_out se replay --video - --frames --log ${WORK}/pan.log)
expect_rc("${rc}" 0 "--video -")
expect_equal("${pipe_out}" "${file_out}" "--video - against --video FILE")

# ---- a 1280x720 clip is scaled to the size rule's 1230x692 and every frame is accepted
make_clip(hd.mp4 -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 5 ${x264})
run_tool(rc so se replay --video ${WORK}/hd.mp4 --log ${WORK}/hd.log --fail-on-error --save-session ${WORK}/hd.jsonl)
expect_rc("${rc}" 0 "1280x720")
expect_equal("${se}" "vimoratag replay: frames 5, refused 0 (-1); tag requests 1, failed 0; resets 0; dropped 0 (undecodable)\n" "1280x720 summary")
file(READ ${WORK}/hd.jsonl hd_session)
expect_contains("${hd_session}" "\"ds\":1276740,\"h\":692,\"stridew\":1230,\"w\":1230}" "1280x720 scaled")
run_tool(rc so se replay --video ${WORK}/hd.mp4 --size 640x360 --save-session ${WORK}/hd360.jsonl --log ${WORK}/hd.log)
expect_rc("${rc}" 0 "--size 640x360")
file(READ ${WORK}/hd360.jsonl hd_session)
expect_contains("${hd_session}" "\"h\":360,\"stridew\":640,\"w\":640}" "--size 640x360")
run_tool(rc so se replay --video ${WORK}/hd.mp4 --size 1280x720)
expect_rc("${rc}" 2 "--size 1280x720")
expect_contains("${se}" "use 1230x692 instead (the same aspect)" "--size 1280x720")

# ---- damaged files: one clear line and exit 2; broken packets are dropped and counted
string(REPEAT "not a video " 400 junk)
file(WRITE ${WORK}/junk.mp4 "${junk}")
file(MAKE_DIRECTORY ${WORK}/folder.mp4)
foreach(case "junk.mp4|cannot open video \"${WORK}/junk.mp4\": Invalid data found when processing input"
             "missing.mp4|cannot open video \"${WORK}/missing.mp4\": No such file or directory"
             "folder.mp4|cannot read video \"${WORK}/folder.mp4\": is a directory")
  split_case("${case}" name message)
  run_tool(rc so se replay --video ${WORK}/${name})
  expect_rc("${rc}" 2 "damaged ${name}")
  expect_equal("${se}" "vimoratag replay: ${message}\n" "damaged ${name}")
endforeach()
if(PYTHON)
  make_clip(mjpeg.avi -f lavfi -i testsrc2=size=320x240:rate=10 -frames:v 10 -c:v mjpeg -q:v 5)
  # Overwrites the tables of the fifth and ninth JPEG pictures.
  execute_process(COMMAND ${PYTHON} -c "
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
starts = [i for i in range(len(d) - 1) if d[i] == 0xFF and d[i + 1] == 0xD8]
for k in (4, 8):
    d[starts[k] + 2:starts[k] + 602] = b'Z' * 600
open(sys.argv[2], 'wb').write(d)
" ${WORK}/mjpeg.avi ${WORK}/broken.avi RESULT_VARIABLE rc)
  expect_rc("${rc}" 0 "damaging mjpeg.avi")
  run_tool(rc so se replay --video ${WORK}/broken.avi --frames --log ${WORK}/broken.log)
  expect_rc("${rc}" 0 "broken packets")
  expect_equal("${se}" "vimoratag replay: frames 8, refused 0 (-1); tag requests 1, failed 0; resets 0; dropped 2 (undecodable)\n" "broken packets summary")
  expect_contains("${so}" "\"line\":8,\"frameNumber\":7,\"frameTime\":900," "frame times keep the stream's timestamps past the gaps")
endif()

if(NOT DETECT)
  return()
endif()

# ---- real detectors on photographs: persons with faces and bodies, scores above 0,
# the same scene twice is a repeat, the cut to another photograph a new hash
# (a file, since CMake would split the graph at its semicolons)
file(WRITE ${WORK}/two_photos.filter "[0]scale=640:480,setsar=1,fps=10[a];[1]scale=640:480,setsar=1,fps=10[b];[a][b]concat=n=2:v=1[v]")
make_clip(photos.mp4 -loop 1 -t 0.8 -i ${PHOTOS}/basketball1.png -loop 1 -t 0.4 -i ${PHOTOS}/messi5.jpg
  -filter_complex_script ${WORK}/two_photos.filter -map "[v]" ${x264})
file(WRITE ${WORK}/thirds.jsonl "{\"startFrame\":0,\"endFrame\":3}\n{\"startFrame\":4,\"endFrame\":7}\n{\"startFrame\":8,\"endFrame\":11}\n")
foreach(threads 1 4)
  file(MAKE_DIRECTORY ${WORK}/t${threads})
  run_tool(rc so_${threads} se replay --video ${WORK}/photos.mp4 --detect --detect-threads ${threads}
           --clips ${WORK}/thirds.jsonl --frames --log ${WORK}/photos.log --save-session ${WORK}/t${threads}/run.jsonl)
  expect_rc("${rc}" 0 "--detect with ${threads} threads")
  expect_equal("${se}" "vimoratag replay: frames 12, refused 0 (-1); tag requests 3, failed 0; resets 0; dropped 0 (undecodable)\n" "--detect summary")
endforeach()
expect_equal("${so_4}" "${so_1}" "the results of one and four detection threads")
foreach(file run.jsonl run.nv12)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/t1/${file} ${WORK}/t4/${file} RESULT_VARIABLE differ)
  expect_rc("${differ}" 0 "the saved ${file} of one and four detection threads")
endforeach()
file(READ ${WORK}/t1/run.jsonl session)
count_of("${session}" "\"person_isFaceExist\":1" faces)
count_of("${session}" "\"person_isBodyExist\":1" bodies)
if(faces LESS 12 OR bodies LESS 4)
  message(FATAL_ERROR "--detect: ${faces} faces and ${bodies} bodies in 12 frames of people:\n${session}")
endif()
expect_contains("${session}" "\"person_isMainPeople\":1" "a main person")
string(REGEX MATCHALL "\"scoreResult\":[0-9.]+,\"simResult\":[01]" scores "${so_1}")
list(LENGTH scores n)
expect_equal("${n}" "3" "three tag results")
foreach(i 0 1 2)
  list(GET scores ${i} score)
  if(score MATCHES "\"scoreResult\":0,")
    message(FATAL_ERROR "--detect: clip ${i} scored 0: ${so_1}")
  endif()
endforeach()
list(GET scores 1 second)
list(GET scores 2 third)
expect_matches("${second}" "simResult\":1$" "the same photograph again repeats the clip")
expect_matches("${third}" "simResult\":0$" "the cut to another photograph is a new clip")
run_tool(rc replayed se replay ${WORK}/t1/run.jsonl --frames --log ${WORK}/photos.log)
expect_rc("${rc}" 0 "the saved --detect session")
expect_equal("${replayed}" "${so_1}" "the saved --detect session against the video")

# ---- a dark stretch: the light level turns dark, and no frame is refused
file(WRITE ${WORK}/dark.filter "[0]scale=640:480,setsar=1,fps=10[a];[1]setsar=1[b];[a][b]concat=n=2:v=1[v]")
make_clip(dark.mp4 -loop 1 -t 0.4 -i ${PHOTOS}/basketball1.png -f lavfi -t 0.5 -i color=c=0x080808:size=640x480:rate=10
  -filter_complex_script ${WORK}/dark.filter -map "[v]" ${x264})
run_tool(rc so se replay --video ${WORK}/dark.mp4 --detect --frames --log ${WORK}/dark.log --fail-on-error)
expect_rc("${rc}" 0 "dark stretch")
expect_contains("${se}" "frames 9, refused 0 (-1)" "dark stretch")
expect_contains("${so}" "\"frameNumber\":3,\"frameTime\":300,\"heatEscape\":0,\"ret\":0,\"results\":[{\"type\":1,\"value\":0},{\"type\":2,\"value\":1}]}" "light before the dark stretch")
expect_contains("${so}" "\"frameNumber\":8,\"frameTime\":800,\"heatEscape\":0,\"ret\":0,\"results\":[{\"type\":1,\"value\":0},{\"type\":2,\"value\":0}]}" "dark at its end")
