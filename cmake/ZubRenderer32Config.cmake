# find_package(ZubRenderer32): the imported target ZubRenderer32::ZubRenderer32
# with the renderer's headers. ZubRendererPrinter.h includes cairo.h, so the
# target carries cairo's include directories too.
include(CMakeFindDependencyMacro)
find_dependency(PkgConfig)
pkg_check_modules(ZubRenderer32_cairo REQUIRED IMPORTED_TARGET cairo)
include(${CMAKE_CURRENT_LIST_DIR}/ZubRenderer32Targets.cmake)
set_property(TARGET ZubRenderer32::ZubRenderer32 APPEND PROPERTY
  INTERFACE_LINK_LIBRARIES PkgConfig::ZubRenderer32_cairo)
