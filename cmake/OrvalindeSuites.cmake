# Run after a test executable is linked (cmake -P): lists its tests and
# writes the CTest file that registers one CTest test per test suite, run as
# one process of the executable with a filter for that suite, and named
# "<executable>:<suite>" (one fixture serves the tests of several
# executables).
#
#   -D CONFIG=<file>      written by orvalinde_add_gtest at configure time:
#                         sets launcher (the command words before the
#                         executable), workdir, timeout (seconds a test may
#                         take), properties (further CTest properties, a list
#                         of name/value pairs) and output (the file to write)
#   -D EXECUTABLE=<path>  the executable just linked
#
# Each test of the suite still has its own bound: the launcher gives the
# process ORVALINDE_TEST_TIMEOUT (tests/support/TestTimeout.h ends a process
# whose test runs past it, naming the test), and CTest's TIMEOUT for the
# suite is that bound times the suite's tests, plus the process's start and
# end.
include(${CONFIG})
include(${CMAKE_CURRENT_LIST_DIR}/OrvalindeHelpers.cmake)

# The listing starts the executable under the sanitizers: a second on an idle
# machine, over a minute on one loaded by a parallel build. The bound only
# ends a listing that hangs.
execute_process(
  COMMAND ${launcher} ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${workdir}
  TIMEOUT 600
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE ${output})
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
endif()

# The listing: a suite's line ("Suite." or "Prefix/Suite/0.  # TypeParam =
# ...") at the start of the line, then each of its tests indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_|/DISABLED_")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    endif()
  elseif(line MATCHES "^  ([^ #]+)" AND DEFINED count_${suite})
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endif()
endforeach()
if(NOT suites)
  file(REMOVE ${output})
  message(FATAL_ERROR "${EXECUTABLE} lists no tests:\n${listing}")
endif()

orvalinde_bracket(command ${launcher} ${EXECUTABLE})
get_filename_component(program ${EXECUTABLE} NAME)
orvalinde_bracket(extra ${properties})
set(text "")
foreach(suite IN LISTS suites)
  if(count_${suite} EQUAL 0)
    continue()
  endif()
  # 30 s for the process's own start and end, on top of its tests' bounds.
  math(EXPR suite_timeout "${timeout} * ${count_${suite}} + 30")
  string(APPEND text
    "add_test([==[${program}:${suite}]==]${command} [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${program}:${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
    " TIMEOUT ${suite_timeout}${extra})\n")
endforeach()
file(WRITE ${output} "${text}")
