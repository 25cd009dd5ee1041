# Configures tests/install/parent, which adds the system to its own build: the
# target names must not clash, and our warnings are no errors there.
#
#   cmake -DSOURCE=<the system's source> -DWORK=<scratch directory> -P CheckParentBuild.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/install/parent -B ${WORK} -G Ninja
                        -DKELVU_SOURCE=${SOURCE} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the parent build does not configure:\n${error}")
endif()
file(READ ${WORK}/compile_commands.json commands)
file(REMOVE_RECURSE ${WORK})
if(NOT commands MATCHES "ZubRendererLibrary.cpp")
  message(FATAL_ERROR "the system's sources are not in the parent build")
endif()
if(commands MATCHES "-Werror")
  message(FATAL_ERROR "the parent build compiles with -Werror")
endif()
if(commands MATCHES "_test.cpp")
  message(FATAL_ERROR "the parent build compiles the system's tests")
endif()
