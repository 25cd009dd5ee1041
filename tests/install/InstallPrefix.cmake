# Installs the build into a fresh prefix, as a user does, and puts an engine
# (the print stand-in) into its library directory, where a user puts them.
#
#   cmake -DBUILD=<build> -DPREFIX=<prefix> [-DENGINE=<engine file> -DLIBDIR=<lib>] -P InstallPrefix.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
if(ENGINE)
  file(COPY ${ENGINE} DESTINATION ${PREFIX}/${LIBDIR})
endif()
