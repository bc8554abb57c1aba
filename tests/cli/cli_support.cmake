# Helpers of the CLI tests: run the tool (under EMULATOR when one is set),
# compare what it printed.
function(run_tool out_rc out_stdout out_stderr)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE so ERROR_VARIABLE se)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_stdout} "${so}" PARENT_SCOPE)
  set(${out_stderr} "${se}" PARENT_SCOPE)
endfunction()

# Runs the tool with standard input from `input`.
function(run_tool_stdin input out_rc out_stdout out_stderr)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN} INPUT_FILE ${input}
    RESULT_VARIABLE rc OUTPUT_VARIABLE so ERROR_VARIABLE se)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_stdout} "${so}" PARENT_SCOPE)
  set(${out_stderr} "${se}" PARENT_SCOPE)
endfunction()

function(expect_rc rc expected what)
  if(NOT rc STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: exit code ${rc}, expected ${expected}")
  endif()
endfunction()

function(expect_contains text needle what)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: missing \"${needle}\" in:\n${text}")
  endif()
endfunction()

function(expect_matches text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: \"${regex}\" does not match:\n${text}")
  endif()
endfunction()

function(expect_equal text expected what)
  if(NOT text STREQUAL expected)
    message(FATAL_ERROR "${what}: got\n${text}\nexpected\n${expected}")
  endif()
endfunction()

# "left|right" -> left, right: the cases of a table.
function(split_case text out_left out_right)
  string(FIND "${text}" "|" bar)
  string(SUBSTRING "${text}" 0 ${bar} left)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${text}" ${bar} -1 right)
  set(${out_left} "${left}" PARENT_SCOPE)
  set(${out_right} "${right}" PARENT_SCOPE)
endfunction()
