# A tool built without the ffmpeg libraries (the ARM cross build) refuses
# --video, photos, and a session whose frames are FFV1, with one line that
# names what is missing, and exit code 2.
#   cmake -DTOOL=<vimoratag> [-DEMULATOR=<qemu>] -DWORK=<scratch dir> -P video_unsupported.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_support.cmake)
run_tool(rc so se replay --video clip.mp4 --detect)
expect_rc("${rc}" 2 "--video without the ffmpeg libraries")
expect_equal("${se}" "vimoratag replay: --video: this vimoratag was built without the ffmpeg libraries (libavformat, libavcodec, libswscale)\n" "--video without the ffmpeg libraries")
expect_equal("${so}" "" "--video without the ffmpeg libraries")
# And `photos`, which also needs Exiv2.
run_tool(rc so se photos some-folder)
expect_rc("${rc}" 2 "photos without the ffmpeg libraries")
expect_equal("${se}" "vimoratag photos: this vimoratag was built without the ffmpeg libraries or Exiv2 (libavformat-dev, libexiv2-dev)\n" "photos without the ffmpeg libraries")
expect_equal("${so}" "" "photos without the ffmpeg libraries")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/run.jsonl "{\"tag\":{\"id\":1}}\n{\"frame\":{\"image\":{\"data\":{\"format\":\"ffv1\",\"frame\":0,\"video\":\"run.mkv\"},\"h\":240,\"stridew\":320,\"w\":320}}}\n")
run_tool(rc so se replay ${WORK}/run.jsonl)
expect_rc("${rc}" 2 "an FFV1 session without the ffmpeg libraries")
expect_contains("${se}" "vimoratag replay: ${WORK}/run.jsonl:2: frame.image.data.format: this vimoratag was built without the ffmpeg libraries (libavformat, libavcodec) that FFV1 frames need\n" "an FFV1 session without the ffmpeg libraries")
expect_contains("${so}" "{\"event\":\"tag\",\"line\":1,\"id\":1," "the lines before the FFV1 frame are replayed")
