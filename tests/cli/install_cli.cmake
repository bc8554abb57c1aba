# The installed tool uses the installed library and configuration, found
# relative to its own executable, never the build tree: install into a
# temporary prefix, run replay and check-config from there, then move the
# whole install and run it again.
#   cmake -DBUILD=<build dir> -DLIBDIR=<CMAKE_INSTALL_LIBDIR> -DDATADIR=<CMAKE_INSTALL_DATADIR>
#         -DSAMPLE=<sample.jsonl> -DEXPECTED=<sample.expected.jsonl> -DWORK=<scratch dir> -P install_cli.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_support.cmake)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect_rc("${rc}" 0 "cmake --install: ${out}")
# The manual pages and the completion, under the install's share/ (the
# internal sweep-task has neither).
foreach(file man/man1/vimoratag.1 man/man1/vimoratag-replay.1 man/man1/vimoratag-sweep.1
             bash-completion/completions/vimoratag)
  if(NOT EXISTS ${prefix}/share/${file})
    message(FATAL_ERROR "cmake --install leaves out share/${file}")
  endif()
endforeach()
if(EXISTS ${prefix}/share/man/man1/vimoratag-sweep-task.1)
  message(FATAL_ERROR "cmake --install installs a page of the internal sweep-task")
endif()

function(check_install prefix)
  set(TOOL ${prefix}/bin/vimoratag)
  set(config ${prefix}/${DATADIR}/vimoratag/vimoratag_config.xml)
  run_tool(rc so se --version)
  expect_rc("${rc}" 0 "installed --version")
  expect_contains("${so}" "(${prefix}/${LIBDIR}/libQvVimoraTag.so.1)\n" "installed --version")
  run_tool(rc so se replay ${SAMPLE} --log ${WORK}/replay.log)
  expect_rc("${rc}" 0 "installed replay: ${se}")
  file(READ ${EXPECTED} expected)
  expect_equal("${so}" "${expected}" "installed replay")
  run_tool(rc so se check-config ${config} --strict)
  expect_rc("${rc}" 0 "installed check-config: ${se}")
  expect_contains("${so}" "mFrameBlock = 15\n" "installed check-config")
  # The replay's configuration is the installed one: spoilt, Init fails and names it.
  file(READ ${config} shipped)
  file(WRITE ${config} "<VIMORA_TAG/>")
  run_tool(rc so se replay ${SAMPLE} --log ${WORK}/replay.log)
  file(WRITE ${config} "${shipped}")
  expect_rc("${rc}" 1 "installed replay with a spoilt configuration")
  expect_contains("${se}" "VimoraTagInit failed with configuration \"${config}\"" "installed replay's configuration")
endfunction()

check_install(${prefix})
file(RENAME ${prefix} ${WORK}/moved)
check_install(${WORK}/moved)
message(STATUS "the install behaves")
