# Runs `vimoratag check-config` the way an integrator would: the shipped file
# passes and is printed, a broken file is refused with exit code 1.
#   -DTOOL=<vimoratag> -DCONFIG=<shipped xml> -DWORK=<scratch dir> [-DEMULATOR=<runner>]
include(${CMAKE_CURRENT_LIST_DIR}/cli/cli_support.cmake)

run_tool(rc so se check-config ${CONFIG})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "shipped configuration refused (${rc}):\n${se}")
endif()
string(REGEX MATCHALL "[^\n]+ = [^\n]+\n" values "${so}")
list(LENGTH values count)
if(NOT count EQUAL 49)
  message(FATAL_ERROR "expected 49 values, got ${count}:\n${so}")
endif()
foreach(line "mLightThresh_Camera_WIDE_1 = 440" "motionThresh2 = 1.5" "SIM_TIME_MIN = 500"
             "mSceneThdDec = 0.15" "mFrameBlock = 15" "BlueSky = 0.75" "other = 0.8")
  expect_contains("${so}" "${line}\n" "shipped configuration")
endforeach()

file(READ ${CONFIG} shipped)
string(REPLACE "mLightThresh_Camera_MAIN_2=\"380\"" "mLightThresh_Camera_MAIN_2=\"480\"" inverted "${shipped}")
file(MAKE_DIRECTORY ${WORK})
set(bad ${WORK}/inverted_config.xml)
file(WRITE ${bad} "${inverted}")
run_tool(rc so se check-config ${bad})
if(NOT rc EQUAL 1 OR NOT so STREQUAL "")
  message(FATAL_ERROR "inverted thresholds: exit ${rc}, stdout:\n${so}")
endif()
expect_contains("${se}" "[VimoraTag] Wrong Camera Lux Thresh. thresh1 420 < thresh2 480.\n" "inverted thresholds")
expect_contains("${se}" "vimoratag check-config: configuration ${bad} is invalid\n" "inverted thresholds")

run_tool(rc so se check-config ${WORK}/no_such_config.xml)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "missing file: exit ${rc}")
endif()
expect_contains("${se}" "load config xml failed, config_path:${WORK}/no_such_config.xml\n" "missing file")

run_tool(rc so se check-config)
if(rc EQUAL 0)
  message(FATAL_ERROR "check-config without FILE succeeded")
endif()
message(STATUS "check-config behaves")
