# tarvex_add_test(<name> SOURCES ... LIBS ... [GUI] [PROCESS [ALONE]] [TIMEOUT s])
# One Qt Test executable per test file, registered with CTest. GUI tests run
# offscreen. PROCESS marks tests that start the programs as processes (label
# "process"). Each gives its programs a data folder of its own, so they run
# beside each other and beside the rest. ALONE runs a test with nothing else:
# the Watchdog test (the Watchdog finds TarvexFile by its path in the build's
# bin folder, and every program closing ends the Watchdog of that folder, so
# its test would see, and lose its Watchdog to, the programs of any other
# test) and the load test (it keeps both cores busy).
function(tarvex_add_test name)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  cmake_parse_arguments(T "GUI;PROCESS;ALONE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  # A test's own code is compiled without optimising, about a third faster:
  # it spends its time waiting for its peers, and the engines it drives come
  # from the libraries, optimised as they ship.
  if(CMAKE_CXX_FLAGS_${build_type} MATCHES "(^| )-O[1-3s]( |$)")
    target_compile_options(${name} PRIVATE -O0)
    set_property(TARGET ${name} PROPERTY TARVEX_UNOPTIMISED ON)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen" "TARVEX_TEST_BIN_DIR=${PROJECT_BINARY_DIR}/bin"
          "TARVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The sanitizers slow every test down several times.
  if(TARVEX_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Labels let a short run pick the engine tests: "process" for tests that
  # start the programs, "window" for tests that build widgets (GUI, or linking
  # a window library, whose targets end in _ui).
  set(labels)
  if(T_PROCESS)
    list(APPEND labels process)
  endif()
  if(T_ALONE)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  list(FILTER T_LIBS INCLUDE REGEX "_ui$")
  if(T_GUI OR T_LIBS)
    list(APPEND labels window)
  endif()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# tarvex_run_also_against_hub(<test>)
# Registers a process test a second time, run against the headless tarvex-hub
# instead of TarvexFile: the same test code must pass against both.
function(tarvex_run_also_against_hub name)
  get_test_property(${name} ENVIRONMENT env)
  get_test_property(${name} TIMEOUT timeout)
  add_test(NAME ${name}_hub COMMAND ${name})
  set_tests_properties(${name}_hub PROPERTIES ENVIRONMENT "${env};TARVEX_TEST_PROGRAM=tarvex-hub"
                                              TIMEOUT ${timeout} LABELS process)
  add_dependencies(${name} tarvex-hub)
endfunction()
