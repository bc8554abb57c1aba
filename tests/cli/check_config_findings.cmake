# check-config's own findings beside the library's reader: why a file does not
# load, one warning per value read differently from how it looks, --strict.
#   cmake -DTOOL=<vimoratag> -DCONFIG=<shipped xml> -DWORK=<scratch dir> -P check_config_findings.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The shipped file has nothing to warn of, also under --strict.
run_tool(rc so se check-config ${CONFIG} --strict)
expect_rc("${rc}" 0 "shipped configuration --strict")
expect_equal("${se}" "" "shipped configuration warnings")

# Files that do not load: the reason, then the verdict.
file(WRITE ${WORK}/empty.xml "")
file(WRITE ${WORK}/broken.xml "<VIMORA_TAG>\n<Settings>\n<Debug a=\"1\">\n</Settings>\n</VIMORA_TAG>\n")
foreach(case "${WORK}|cannot read \"${WORK}\": is a directory"
             "${WORK}/missing.xml|cannot read \"${WORK}/missing.xml\": No such file or directory"
             "${WORK}/empty.xml|\"${WORK}/empty.xml\" is empty"
             "${WORK}/broken.xml|${WORK}/broken.xml:3: XML error: Error=XML_ERROR_MISMATCHED_ELEMENT ErrorID=14 (0xe) Line number=3: XMLElement name=Debug")
  split_case("${case}" file reason)
  run_tool(rc so se check-config ${file})
  expect_rc("${rc}" 1 "${file}")
  expect_contains("${se}" "\nvimoratag check-config: ${reason}\nvimoratag check-config: configuration ${file} is invalid\n"
                  "${file}")
endforeach()

# Values that read differently: the library loads the file, each gets a
# warning with its line, position and the value read; --strict refuses it.
file(READ ${CONFIG} text)
foreach(change "mLightThresh_Camera_TELE_1=\"420\"|mLightThresh_Camera_TELE_1=\"0700\""
               "motionDelayFrame=\"10\"|motionDelayFrame=\"0\""
               "simThresh=\"0.8\"|simThresh=\"high\""
               "SIM_TIME_MIN=\"500\"|SIM_TIME_MIN=\"0x1F4\""
               "mFrameBlock=\"15\"|mFrameBlock=\"12abc\""
               "Night=\"0.7\"|Night=\"1.2abc\""
               "<Debug Cat=\"0.6\"/>|<Debug Cat=\"0.6\" Dog=\"0.5\"/>"
               "<Debug Dog=\"0.6\"/>|<Bebug Dog=\"0.6\"/>"
               "<Debug mTopK=\"3\"/>|<Debug/>"
               "</Settings>|<Debug extra=\"1\"/>\n  </Settings>")
  split_case("${change}" from to)
  string(REPLACE "${from}" "${to}" text "${text}")
endforeach()
set(odd ${WORK}/odd.xml)
file(WRITE ${odd} "${text}")
run_tool(rc so se check-config ${odd})
expect_rc("${rc}" 0 "odd values")
expect_contains("${so}" "mLightThresh_Camera_TELE_1 = 448\n" "odd values: what the library read")
expect_contains("${so}" "mFrameBlock = 12\n" "odd values: what the library read")
expect_contains("${so}" "SIM_TIME_MIN = 500\n" "odd values: what the library read")
# The library's own lines come first: its reader still says what it says.
expect_contains("${se}" "[VimoraTag] fail to get value from high\n" "odd values: the library's lines")
string(REGEX REPLACE "[DIWE]/VimoraTag: [^\n]*\n" "" warnings "${se}")
expect_equal("${warnings}" "vimoratag check-config: ${odd}:15: warning: position 5 mLightThresh_Camera_TELE_1=\"0700\": leading zero: read as octal; reads 448
vimoratag check-config: ${odd}:33: warning: position 14 motionDelayFrame=\"0\": outside 1..120; reads 0
vimoratag check-config: ${odd}:35: warning: position 15 simThresh=\"high\": not a number; reads 0.8
vimoratag check-config: ${odd}:39: warning: position 17 SIM_TIME_MIN=\"0x1F4\": hexadecimal; reads 500
vimoratag check-config: ${odd}:51: warning: position 23 <Debug>: no attribute mTopK; reads 3
vimoratag check-config: ${odd}:53: warning: position 24 mFrameBlock=\"12abc\": trailing \"abc\" is ignored; reads 12
vimoratag check-config: ${odd}:63: warning: position 29 Night=\"1.2abc\": trailing \"abc\" is ignored; outside 0..1; reads 1.2
vimoratag check-config: ${odd}:87: warning: position 41 Cat=\"0.6\": attribute Dog is ignored; reads 0.6
vimoratag check-config: ${odd}:89: warning: position 42 <Bebug>: not named Debug, so Dog is not read
vimoratag check-config: ${odd}:104: warning: position 50 <Debug>: beyond the 49 settings, ignored
" "odd values: warnings")
run_tool(rc so se check-config ${odd} --strict)
expect_rc("${rc}" 1 "odd values --strict")
expect_contains("${se}" "vimoratag check-config: configuration ${odd}: 10 warnings, refused by --strict\n"
                "odd values --strict")
message(STATUS "check-config findings behave")
