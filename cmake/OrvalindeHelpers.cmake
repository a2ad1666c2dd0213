# Shared build helpers. Source lists are globbed per folder so that adding a
# file never means editing a list another area owns.

# orvalinde_glob(<var> <dir> [EXCLUDE <subdir>...]): every .cpp/.h below dir.
function(orvalinde_glob var dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.hpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# orvalinde_test_environment(<var>): the environment every test runs in (as
# NAME=value words for env(1)): the offscreen platform, the time scale, and
# in a sanitizer build the sanitizers' options. Child processes the tests
# start (the application, orvalinde-simctl) inherit it.
function(orvalinde_test_environment var)
  # Ordinary device requests wait 300 s (3 s scaled) for their reply, so a
  # loaded machine does not fail them; tests of the time-out set their own.
  # No update server: the update checks a test does not ask for fail at once,
  # without a host lookup or a TLS library (whose threads would otherwise
  # still be ending as the process exits). Tests of the checks name their own.
  # Exchanges with those servers keep their real time limits (the network
  # floor at an hour): however loaded the machine, none that was going to be
  # answered is given up; tests of those limits lower the floor themselves.
  set(env QT_QPA_PLATFORM=offscreen ORVALINDE_TIME_SCALE=0.01 ORVALINDE_REPLY_WAIT=300
    ORVALINDE_NETWORK_WAIT=3600
    ORVALINDE_UPDATE_CONFIG=${PROJECT_SOURCE_DIR}/tests/support/NoUpdateServer.Config)
  set(supp ${PROJECT_SOURCE_DIR}/tests/sanitizers)
  if(ORVALINDE_SANITIZE MATCHES "address")
    list(APPEND env
      "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=0"
      "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0")
  endif()
  if(ORVALINDE_SANITIZE MATCHES "undefined")
    list(APPEND env "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  if(ORVALINDE_SANITIZE MATCHES "thread")
    # The C library calls made from inside libraries not built with
    # ThreadSanitizer are left out (tsan.supp says which and why). After the
    # fork by which QProcess starts a child, ThreadSanitizer refuses new
    # threads in the test process itself, not only in the child it means to
    # guard: die_after_fork is off (the children, nginx and the simulator's
    # control tool, start no thread before exec). Every process writes its
    # reports to a file of its own in one folder (tsan.<pid>), children
    # included, whose exit status no test may look at; scripts/race-check.sh
    # requires the folder to be empty at the end.
    set(reports ${PROJECT_BINARY_DIR}/tsan-reports)
    file(MAKE_DIRECTORY ${reports})
    list(APPEND env
      "TSAN_OPTIONS=suppressions=${supp}/tsan.supp:print_suppressions=0:second_deadlock_stack=1:history_size=4:ignore_noninstrumented_modules=1:die_after_fork=0:log_path=${reports}/tsan")
  endif()
  set(${var} ${env} PARENT_SCOPE)
endfunction()

# orvalinde_test_main(core|gui <var>): the object library of the tests'
# entry point of that kind (tests/support/main_<kind>.cpp), compiled once for
# every test executable that links it; its name goes into var.
function(orvalinde_test_main kind var)
  set(library orvalinde_test_main_${kind})
  if(NOT TARGET ${library})
    add_library(${library} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/main_${kind}.cpp)
    if(ORVALINDE_SANITIZE MATCHES "thread")
      # Keeps the checks on for a test that starts processes (TsanClone.cpp).
      # It wraps the clone() of GCC's runtime, a shared library found after
      # the executable; clang links its runtime into the executable, where
      # this clone() would replace the runtime's instead of wrapping it.
      if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        message(FATAL_ERROR "The tests' ThreadSanitizer build needs GCC (tests/support/TsanClone.cpp wraps "
                            "the clone() of GCC's runtime); ${CMAKE_CXX_COMPILER_ID} was found: use the tsan preset")
      endif()
      target_sources(${library} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TsanClone.cpp)
      target_link_libraries(${library} PUBLIC ${CMAKE_DL_LIBS})
    endif()
    target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
    if(kind STREQUAL "gui")
      target_link_libraries(${library} PUBLIC Qt6::Widgets GTest::gtest)
    else()
      target_link_libraries(${library} PUBLIC Qt6::Core GTest::gtest)
    endif()
    if(ORVALINDE_TESTS_PCH)
      # The headers every test of the kind parses, precompiled once for all
      # of them (see orvalinde_add_gtest). Qt Test and Google Mock come with
      # them, so that each test sees the same definitions as the header.
      target_link_libraries(${library} PUBLIC Qt6::Test GTest::gmock)
      set(common <QObject> <QString> <QByteArray> <QList> <QHash> <QTimer> <QJsonObject> <QJsonArray>
        <QJsonDocument> <gtest/gtest.h> <gmock/gmock.h> <functional> <memory> <string> <vector>)
      if(kind STREQUAL "gui")
        # (Qt Test's headers depend on which Qt modules a target uses, which
        # varies among the core tests: theirs leaves them out.)
        target_precompile_headers(${library} PRIVATE <QApplication> <QWidget> <QLabel> <QLineEdit>
          <QPushButton> <QSignalSpy> <QTest> ${common})
      else()
        target_precompile_headers(${library} PRIVATE <QCoreApplication> ${common})
      endif()
    endif()
  endif()
  set(${var} ${library} PARENT_SCOPE)
endfunction()

# orvalinde_test_build_options(<target> <test main library or "">): how a
# test executable is compiled.
function(orvalinde_test_build_options name main)
  if(ORVALINDE_TESTS_PCH AND main)
    # Qt's and Google Test's headers, parsed once for all the tests of the
    # kind rather than once in each executable's unity batch.
    # (GCC would pass over a header that does not fit: that fails here.)
    target_precompile_headers(${name} REUSE_FROM ${main})
    target_compile_options(${name} PRIVATE -Winvalid-pch)
  endif()
  # The code moc generates for the test goes without the precompiled header:
  # for most tests it is empty, which GCC compiles in a hundredth of the
  # time it takes to read the header.
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
               TARGET_DIRECTORY ${name} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unity builds put several test files into one translation unit, where
    # fixtures in anonymous namespaces would warn.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endfunction()

# orvalinde_add_gtest(<name> SOURCES ... LIBS ... [MAIN core|gui|none]
#                     [HEADERS core|gui] [ENV ...] [TIMEOUT s]): one
# GoogleTest executable registered with CTest suite by suite
# (orvalinde_add_suites), each of its tests bounded to TIMEOUT seconds
# (default 120). MAIN core (default) runs the tests under a
# QCoreApplication, gui under a QApplication, none brings its own main;
# HEADERS says whose precompiled headers a test with its own main uses.
function(orvalinde_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;MAIN;HEADERS" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN core)
  endif()
  set(main "")
  if(ARG_MAIN STREQUAL "core" OR ARG_MAIN STREQUAL "gui")
    orvalinde_test_main(${ARG_MAIN} main)
    list(APPEND ARG_LIBS ${main})
  elseif(ARG_HEADERS)
    orvalinde_test_main(${ARG_HEADERS} main)
    # What the headers were compiled with (GCC takes a precompiled header
    # only where the same Qt modules are named).
    if(ORVALINDE_TESTS_PCH)
      list(APPEND ARG_LIBS Qt6::Test)
    endif()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(ARG_MAIN STREQUAL "gui")
    set_property(GLOBAL APPEND PROPERTY ORVALINDE_GUI_TESTS ${name})
  elseif(ARG_MAIN STREQUAL "core")
    set_property(GLOBAL APPEND PROPERTY ORVALINDE_CORE_TESTS ${name})
  endif()
  orvalinde_test_build_options(${name} "${main}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The tests' environment is given through env(1) as the executable's
  # launcher, so that the listing of the tests at build time sees it too.
  orvalinde_test_environment(test_env)
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    /usr/bin/env ${test_env} ${ARG_ENV})
  orvalinde_add_suites(${name} ${ARG_TIMEOUT})
endfunction()

# orvalinde_add_suites(<target> <timeout> [<property> <value>]...): the
# target's tests, registered with CTest one test suite at a time: each suite
# is one CTest test, one process of the executable that runs the suite's
# tests one after the other (cmake/OrvalindeSuites.cmake lists them once
# the executable is linked). A process of its own for every test would pay
# the sanitizers' start, the platform's and the application's, once per
# test: on two processors, twice the time of the whole test run. Each test
# still has its own bound of <timeout> seconds (ORVALINDE_TEST_TIMEOUT,
# tests/support/TestTimeout.h); the properties go to every suite's test.
function(orvalinde_add_suites target timeout)
  get_property(launcher TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(config ${dir}/${target}_suites_config.cmake)
  set(output ${dir}/${target}_suites.cmake)
  orvalinde_bracket(launcher_words ${launcher} ORVALINDE_TEST_TIMEOUT=${timeout})
  orvalinde_bracket(property_words ${ARGN})
  file(WRITE ${config}
    "set(launcher${launcher_words})\nset(properties${property_words})\n"
    "set(workdir [==[${dir}]==])\nset(timeout ${timeout})\nset(output [==[${output}]==])\n")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${output}
    COMMAND ${CMAKE_COMMAND} -D CONFIG=${config} -D EXECUTABLE=$<TARGET_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/cmake/OrvalindeSuites.cmake
    VERBATIM)
  # Until the executable is built, one test that fails says so.
  set(include ${dir}/${target}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${output}]==])\n"
    "  include([==[${output}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# orvalinde_bracket(<var> <word>...): the words, each as a bracket argument
# (" [==[word]==]"), for CMake code written to a file: every word stays as
# it is (the sanitizers' options hold colons, equals signs and semicolons).
function(orvalinde_bracket var)
  set(words "")
  foreach(word IN LISTS ARGN)
    string(APPEND words " [==[${word}]==]")
  endforeach()
  set(${var} "${words}" PARENT_SCOPE)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(orvalinde_add_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Compiles resources/translations/*.ts (ID-based, qtTrId) into the target's
# resources under ":/i18n".
function(orvalinde_add_translations target)
  file(GLOB ts_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/translations/*.ts)
  if(ts_files)
    qt_add_translations(${target}
      TS_FILES ${ts_files}
      RESOURCE_PREFIX /i18n
      LRELEASE_OPTIONS -idbased)
  endif()
endfunction()

# orvalinde_images_qrc(<var>): writes a resource file listing every SVG under
# resources/images (subfolders included) under the prefix "/images", each
# reachable by its base name alone and with its extension, and returns its
# path. Adding an image never means editing a shared list.
function(orvalinde_images_qrc var)
  set(dir ${PROJECT_SOURCE_DIR}/resources/images)
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS ${dir}/*.svg)
  list(SORT svgs)
  set(body "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n")
  foreach(svg IN LISTS svgs)
    get_filename_component(name ${svg} NAME_WE)
    get_filename_component(file ${svg} NAME)
    string(APPEND body "    <file alias=\"${name}\">${svg}</file>\n")
    string(APPEND body "    <file alias=\"${file}\">${svg}</file>\n")
  endforeach()
  string(APPEND body "</qresource>\n</RCC>\n")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/images.qrc)
  # Rewritten only when its text changes, so a configure run does not force
  # the resource to be compiled again.
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}" @ONLY)
  set(${var} ${out} PARENT_SCOPE)
endfunction()
