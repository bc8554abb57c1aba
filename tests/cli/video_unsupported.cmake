# A tool built without the ffmpeg libraries (the ARM cross build) refuses
# --video and photos with one line that names what is missing, and exit code 2.
#   cmake -DTOOL=<vimoratag> [-DEMULATOR=<qemu>] -P video_unsupported.cmake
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
