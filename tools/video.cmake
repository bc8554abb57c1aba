# The --video input (ffmpeg's libavformat, libavcodec, libswscale, libavutil)
# with `vimoratag photos` (which also needs Exiv2, libexiv2-dev)
# and the --detect detectors (OpenCV's objdetect and imgproc, the cascades of
# opencv-data) are built when found; a build without them (the ARM cross
# build) keeps every other command, and --video / --detect say what is
# missing. Sets VIMORATAG_VIDEO_LIBRARIES, _INCLUDE_DIRS, _DEFINITIONS and
# trims VIMORATAG_TOOL_SOURCES, and VIMORATAG_HAVE_VIDEO / _DETECTORS for the tests.
# The session's FFV1 frames (session/ffv1_video, or its stand-in
# session/ffv1_video_none that refuses them) go into vimoratag_session, which
# the session reader's tests link too.
set(video_sources video/video_decoder video/video_source)
set(ffv1_source session/ffv1_video)
set(ffv1_none_source session/ffv1_video_none)
set(detector_sources video/detectors video/detection_queue)
set(photos_sources photos/photo_metadata photos/photo_clip photos/photos_run photos/best_export)

find_path(VIMORATAG_AVFORMAT_INCLUDE libavformat/avformat.h PATH_SUFFIXES ${CMAKE_LIBRARY_ARCHITECTURE})
foreach(lib avformat avcodec swscale avutil)
  find_library(VIMORATAG_${lib}_LIBRARY ${lib})
endforeach()
find_path(VIMORATAG_OPENCV_INCLUDE opencv2/objdetect.hpp PATH_SUFFIXES opencv4)
foreach(lib opencv_objdetect opencv_imgproc opencv_core)
  find_library(VIMORATAG_${lib}_LIBRARY ${lib})
endforeach()
find_path(VIMORATAG_CASCADE_DIR haarcascade_frontalface_default.xml
  PATHS /usr/share/opencv4/haarcascades /usr/share/opencv/haarcascades NO_CMAKE_FIND_ROOT_PATH)
# The gallery's still decoders (libjpeg-turbo's TurboJPEG API and libheif)
# likewise: without them still_image_none.cpp stands in and each card of the
# gallery says why its still is missing. Sets VIMORATAG_STILL_LIBRARIES,
# _INCLUDE_DIRS, and VIMORATAG_HAVE_STILLS for the tests.
find_path(VIMORATAG_TURBOJPEG_INCLUDE turbojpeg.h)
find_library(VIMORATAG_turbojpeg_LIBRARY turbojpeg)
find_path(VIMORATAG_HEIF_INCLUDE libheif/heif.h PATH_SUFFIXES ${CMAKE_LIBRARY_ARCHITECTURE})
find_library(VIMORATAG_heif_LIBRARY heif)
set(VIMORATAG_HAVE_STILLS OFF)
if(VIMORATAG_TURBOJPEG_INCLUDE AND VIMORATAG_turbojpeg_LIBRARY AND VIMORATAG_HEIF_INCLUDE AND VIMORATAG_heif_LIBRARY)
  set(VIMORATAG_HAVE_STILLS ON)
endif()

set(VIMORATAG_HAVE_VIDEO OFF)
if(VIMORATAG_AVFORMAT_INCLUDE AND VIMORATAG_avformat_LIBRARY AND VIMORATAG_avcodec_LIBRARY
   AND VIMORATAG_swscale_LIBRARY AND VIMORATAG_avutil_LIBRARY)
  set(VIMORATAG_HAVE_VIDEO ON)
endif()
find_path(VIMORATAG_EXIV2_INCLUDE exiv2/exiv2.hpp)
find_library(VIMORATAG_exiv2_LIBRARY exiv2)
set(VIMORATAG_HAVE_PHOTOS OFF)
if(VIMORATAG_HAVE_VIDEO AND VIMORATAG_EXIV2_INCLUDE AND VIMORATAG_exiv2_LIBRARY)
  set(VIMORATAG_HAVE_PHOTOS ON)
endif()
set(VIMORATAG_HAVE_DETECTORS OFF)
if(VIMORATAG_HAVE_VIDEO AND VIMORATAG_OPENCV_INCLUDE AND VIMORATAG_opencv_objdetect_LIBRARY
   AND VIMORATAG_opencv_imgproc_LIBRARY AND VIMORATAG_opencv_core_LIBRARY AND VIMORATAG_CASCADE_DIR)
  set(VIMORATAG_HAVE_DETECTORS ON)
endif()

set(VIMORATAG_VIDEO_LIBRARIES "")
set(VIMORATAG_VIDEO_INCLUDE_DIRS "")
set(VIMORATAG_VIDEO_DEFINITIONS "")
set(drop "")
if(VIMORATAG_HAVE_VIDEO)
  list(APPEND drop video/video_source_none)
  set(ffv1_kept ${ffv1_source})
  list(APPEND VIMORATAG_VIDEO_INCLUDE_DIRS ${VIMORATAG_AVFORMAT_INCLUDE})
  list(APPEND VIMORATAG_VIDEO_LIBRARIES ${VIMORATAG_avformat_LIBRARY} ${VIMORATAG_avcodec_LIBRARY}
       ${VIMORATAG_swscale_LIBRARY} ${VIMORATAG_avutil_LIBRARY} Threads::Threads)
  find_package(Threads REQUIRED)
else()
  list(APPEND drop ${video_sources})
  set(ffv1_kept ${ffv1_none_source})
endif()
if(VIMORATAG_HAVE_PHOTOS)
  list(APPEND drop photos/photos_run_none)
  list(APPEND VIMORATAG_VIDEO_INCLUDE_DIRS ${VIMORATAG_EXIV2_INCLUDE})
  list(APPEND VIMORATAG_VIDEO_LIBRARIES ${VIMORATAG_exiv2_LIBRARY})
else()
  list(APPEND drop ${photos_sources})
endif()
# Both leave the executable's list; the kept one joins the session library.
list(APPEND drop ${ffv1_source} ${ffv1_none_source})
if(VIMORATAG_HAVE_DETECTORS)
  list(APPEND VIMORATAG_VIDEO_INCLUDE_DIRS ${VIMORATAG_OPENCV_INCLUDE})
  list(APPEND VIMORATAG_VIDEO_LIBRARIES ${VIMORATAG_opencv_objdetect_LIBRARY} ${VIMORATAG_opencv_imgproc_LIBRARY}
       ${VIMORATAG_opencv_core_LIBRARY})
  list(APPEND VIMORATAG_VIDEO_DEFINITIONS VIMORATAG_HAVE_DETECTORS VIMORATAG_CASCADE_DIR="${VIMORATAG_CASCADE_DIR}")
else()
  list(APPEND drop ${detector_sources})
endif()
set(VIMORATAG_STILL_LIBRARIES "")
set(VIMORATAG_STILL_INCLUDE_DIRS "")
if(VIMORATAG_HAVE_STILLS)
  list(APPEND drop photos/still_image_none)
  set(VIMORATAG_STILL_INCLUDE_DIRS ${VIMORATAG_TURBOJPEG_INCLUDE} ${VIMORATAG_HEIF_INCLUDE})
  set(VIMORATAG_STILL_LIBRARIES ${VIMORATAG_turbojpeg_LIBRARY} ${VIMORATAG_heif_LIBRARY})
else()
  list(APPEND drop photos/still_image)
endif()
message(STATUS "vimoratag gallery stills: ${VIMORATAG_HAVE_STILLS}")
set(VIMORATAG_HAVE_STILLS ${VIMORATAG_HAVE_STILLS} PARENT_SCOPE)
foreach(name ${drop})
  # A file moved without this list would stay in the build and fail to link
  # only where the video libraries are missing.
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/vimoratag/${name}.cpp)
    message(FATAL_ERROR "tools/video.cmake names a missing file: vimoratag/${name}.cpp")
  endif()
  list(REMOVE_ITEM VIMORATAG_TOOL_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vimoratag/${name}.cpp)
endforeach()
target_sources(vimoratag_session PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/vimoratag/${ffv1_kept}.cpp)
if(VIMORATAG_HAVE_VIDEO)
  target_include_directories(vimoratag_session PRIVATE ${VIMORATAG_AVFORMAT_INCLUDE})
  target_link_libraries(vimoratag_session PUBLIC ${VIMORATAG_avformat_LIBRARY} ${VIMORATAG_avcodec_LIBRARY}
                        ${VIMORATAG_avutil_LIBRARY})
endif()
message(STATUS "vimoratag --video: ${VIMORATAG_HAVE_VIDEO}, --detect: ${VIMORATAG_HAVE_DETECTORS}, photos: ${VIMORATAG_HAVE_PHOTOS}")
set(VIMORATAG_HAVE_VIDEO ${VIMORATAG_HAVE_VIDEO} PARENT_SCOPE)
set(VIMORATAG_HAVE_DETECTORS ${VIMORATAG_HAVE_DETECTORS} PARENT_SCOPE)
set(VIMORATAG_HAVE_PHOTOS ${VIMORATAG_HAVE_PHOTOS} PARENT_SCOPE)
