# Runs a program with --help in an empty directory: it must end with 0, print
# its usage on standard error and leave no file behind.
#
#   cmake -DPROGRAM=<path> -DDIRECTORY=<scratch directory> -P CheckHelp.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${DIRECTORY})
file(MAKE_DIRECTORY ${DIRECTORY})
execute_process(COMMAND ${PROGRAM} --help WORKING_DIRECTORY ${DIRECTORY}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
file(GLOB left RELATIVE ${DIRECTORY} ${DIRECTORY}/*)
file(REMOVE_RECURSE ${DIRECTORY})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${result}: ${error}")
endif()
if(NOT error MATCHES "^usage: ")
  message(FATAL_ERROR "no usage on standard error: '${error}'")
endif()
if(left)
  message(FATAL_ERROR "--help left files: ${left}")
endif()
