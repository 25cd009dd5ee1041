# Installs the build into a fresh prefix and checks that the deliverables are
# there and nothing else is: no stand-in engine (by file name, or by the
# control export every stand-in carries) and no other test fixture.
#
#   cmake -DBUILD=<build> -DPREFIX=<empty directory> -DEXPECTED=<file;...> -DSTANDINS=<name;...>
#         [-DDIRECTORIES=<directory whose files may all be installed, with '/';...>] -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallPrefix.cmake)

file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
foreach(file IN LISTS EXPECTED)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file} (installed: ${installed})")
  endif()
endforeach()
foreach(file IN LISTS installed)
  get_filename_component(name ${file} NAME)
  if(name IN_LIST STANDINS)
    message(FATAL_ERROR "a stand-in engine was installed: ${file}")
  endif()
  file(STRINGS ${PREFIX}/${file} control REGEX "StandInReset" LIMIT_COUNT 1)
  if(control)
    message(FATAL_ERROR "a stand-in was installed: ${file}")
  endif()
  set(allowed FALSE)
  foreach(directory IN LISTS DIRECTORIES)
    string(FIND "${file}" "${directory}" at)
    if(at EQUAL 0)
      set(allowed TRUE)
    endif()
  endforeach()
  if(NOT file IN_LIST EXPECTED AND NOT allowed)
    message(FATAL_ERROR "installed beyond the deliverables: ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
