# -Werror is a CMake option, on by default, that an integrator can turn off:
# configure the library alone both ways and look at its compile commands.
#   cmake -DSOURCE=<source dir> -DCXX=<c++ compiler> -DCC=<c compiler> -DWORK=<scratch dir> -P werror_option.cmake
file(REMOVE_RECURSE ${WORK})
function(compile_command out)
  set(dir ${WORK}/${out})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
                          -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVIMORATAG_BUILD_TESTS=OFF -DVIMORATAG_BUILD_TOOLS=OFF
                          -DVIMORATAG_BUILD_BENCH=OFF ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring with '${ARGN}' failed:\n${log}")
  endif()
  file(READ ${dir}/compile_commands.json commands)
  string(REGEX MATCH "\"command\": \"[^\"]*api/vimora_tag_api.cpp[^\"]*\"" command "${commands}")
  if(command STREQUAL "")
    message(FATAL_ERROR "no compile command for api/vimora_tag_api.cpp in ${dir}")
  endif()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

compile_command(default)
compile_command(off -DVIMORATAG_WERROR=OFF)
foreach(flag -Wall -Wextra -ffp-contract=off)
  foreach(build default off)
    if(NOT ${build} MATCHES " ${flag} ")
      message(FATAL_ERROR "${build} build lacks ${flag}: ${${build}}")
    endif()
  endforeach()
endforeach()
if(NOT default MATCHES " -Werror ")
  message(FATAL_ERROR "the default build lacks -Werror: ${default}")
endif()
if(off MATCHES "-Werror")
  message(FATAL_ERROR "-DVIMORATAG_WERROR=OFF still has -Werror: ${off}")
endif()
message(STATUS "-Werror follows VIMORATAG_WERROR")
