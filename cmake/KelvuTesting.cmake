# kelvu_test(NAME SOURCES file... [LIBS lib...] [LABELS label...] [ENVIRONMENT var=value...])
#
# One GoogleTest binary; its tests are discovered when CTest runs, so a build
# never executes test code. Labels let the sanitizer pass skip what needs a VM.
# KELVU_STANDIN_DIR (with its trailing '/') names the stand-in engines'
# directory in the test's source.
if(KELVU_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(kelvu_test name)
  if(NOT KELVU_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KELVU_STANDIN_DIR="${KELVU_STANDIN_DIR}/")
  # Discovered tests take a property only as one word, so several labels
  # travel as one joined label ("x11-java"); select them with a regex (-L x11).
  if(T_LABELS)
    list(JOIN T_LABELS "-" label)
  else()
    set(label unit)
  endif()
  set(environment)
  if(T_ENVIRONMENT)
    set(environment ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  # The names gtest gives the cases of parameterised suites, not their
  # values' bytes.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/bin
    PROPERTIES LABELS ${label} TIMEOUT 120 ${environment})
endfunction()
