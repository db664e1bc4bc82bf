# webview_test(<name> SOURCES ... LIBS ... [INCLUDES ...] [ENGINE [OWN_MAIN]])
# Unit tests: one CTest entry per test case. ENGINE tests need a display and the real web
# engine; they run as one process, since each engine start costs over a second, and that process
# exits with the skip code when one of its cases was skipped. OWN_MAIN: the test brings its own
# main, which ends with harness::runAllTestsReportingSkips. Every test program's main is the
# harness library's (harness/TestProgram.h), which keeps its lines off the machine's system log.
set(WEBVIEW_SKIPPED_EXIT_CODE 77)

function(webview_test name)
  if(NOT WEBVIEW_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "ENGINE;OWN_MAIN" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  if(T_ENGINE)
    if(T_OWN_MAIN)
      target_link_libraries(${name} PRIVATE harness_test_program)
    else()
      target_link_libraries(${name} PRIVATE harness_whole_process_test_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS engine TIMEOUT 600 SKIP_RETURN_CODE ${WEBVIEW_SKIPPED_EXIT_CODE})
  else()
    target_link_libraries(${name} PRIVATE harness_unit_test_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit TIMEOUT 120)
  endif()
endfunction()
