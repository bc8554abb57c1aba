# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# libraries come from Debian multiarch (libtinyxml2-dev:arm64,
# libgtest-dev:arm64, libgmock-dev:arm64). The tests run under qemu's user
# mode emulator, also during test discovery. The benchmarks need an ARM Google
# Benchmark and are left out, but for the per-call driver
# (-DVIMORATAG_BUILD_PERCALL=ON), whose instructions bench/percall-aarch64.sh
# counts under qemu; the tool's libraries are header-only, so it
# builds (and its tests run) as well, without --video and --detect: there is
# no ARM ffmpeg or OpenCV here, tools/video.cmake finds none, and the video
# tests are left out. With -DVIMORATAG_BUILD_TOOLS=OFF the tests that run the
# tool are left out.
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
#         -DVIMORATAG_BUILD_BENCH=OFF -DVIMORATAG_BUILD_PERCALL=ON
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VIMORATAG_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VIMORATAG_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VIMORATAG_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VIMORATAG_TRIPLE})

# Multiarch keeps the ARM libraries under /usr/lib/aarch64-linux-gnu and
# shares /usr/include; the cross toolchain's own root is /usr/aarch64-linux-gnu.
set(CMAKE_FIND_ROOT_PATH /usr/${VIMORATAG_TRIPLE} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test binaries load the multiarch C library (libc6:arm64, through
# /lib/ld-linux-aarch64.so.1) like every other ARM library they link. Pointing
# qemu at the cross toolchain's copy instead (-L /usr/aarch64-linux-gnu) mixes
# two C libraries in one process, and thread creation then hangs.
find_program(VIMORATAG_QEMU qemu-aarch64)
if(VIMORATAG_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIMORATAG_QEMU} CACHE STRING
      "Runs the ARM test binaries on the build machine")
endif()
