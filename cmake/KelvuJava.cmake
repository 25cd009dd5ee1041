# The JDK the bridges are built and tested with: the one whose javac is on the
# path (Debian's openjdk-17-jdk), its JNI headers, and JUnit 4.
#
# kelvu_java_jar(NAME SOURCES file... [DEPENDS target...])
# compiles test sources (warnings are errors, JUnit 4 on the class path) into
# ${KELVU_JAVA_DIR}/NAME.jar; DEPENDS are the libraries its tests load.
#
# kelvu_java_test(NAME CLASS class CLASSPATH jar... [LIBRARY_PATH dir] [ENVIRONMENT var=value...]
#                 [LABELS label...] [TIMEOUT seconds, 120 unless given])
# runs one JUnit 4 test class in a real VM, with -Xcheck:jni: a JNI warning
# fails the test as an assertion does. The VM and every jobhost it starts find
# the stand-in engines by bare name (KELVU_STANDIN_ENVIRONMENT); LIBRARY_PATH
# is the build's bin/ unless given.
# KELVU_INPROCESS_LIBRARY_PATH: the library path of a VM that loads the
# in-process bridge, whose copy beside the stand-ins comes first.
find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
include(UseJava)

if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  # FindJNI does not know every JDK directory name; the compiler knows its JDK.
  get_filename_component(_kelvu_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_kelvu_jdk_bin "${_kelvu_javac}" DIRECTORY)
  get_filename_component(JAVA_HOME "${_kelvu_jdk_bin}" DIRECTORY)
endif()
find_package(JNI REQUIRED)

if(KELVU_TESTS)
  find_jar(KELVU_JUNIT4_JAR NAMES junit4 PATHS /usr/share/java REQUIRED)
  find_jar(KELVU_HAMCREST_JAR NAMES hamcrest-core hamcrest PATHS /usr/share/java REQUIRED)
endif()

set(KELVU_JAVA_DIR ${PROJECT_BINARY_DIR}/java)
set(KELVU_INPROCESS_LIBRARY_PATH ${KELVU_STANDIN_DIR}:${PROJECT_BINARY_DIR}/bin)

function(kelvu_java_jar name)
  cmake_parse_arguments(J "" "" "SOURCES;DEPENDS" ${ARGN})
  # UseJava puts a made-up directory on the class path; that alone is no warning.
  set(CMAKE_JAVA_COMPILE_FLAGS -Xlint:all,-path -Werror)
  add_jar(${name} SOURCES ${J_SOURCES} INCLUDE_JARS ${KELVU_JUNIT4_JAR} OUTPUT_DIR ${KELVU_JAVA_DIR})
  if(J_DEPENDS)
    add_dependencies(${name} ${J_DEPENDS})
  endif()
endfunction()

function(kelvu_java_test name)
  if(NOT KELVU_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "CLASS;LIBRARY_PATH;TIMEOUT" "CLASSPATH;ENVIRONMENT;LABELS" ${ARGN})
  if(NOT T_LIBRARY_PATH)
    set(T_LIBRARY_PATH ${PROJECT_BINARY_DIR}/bin)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  list(APPEND T_CLASSPATH ${KELVU_JUNIT4_JAR} ${KELVU_HAMCREST_JAR})
  set(environment ${KELVU_STANDIN_ENVIRONMENT} ${T_ENVIRONMENT})
  string(JOIN ":" classpath ${T_CLASSPATH})
  add_test(NAME ${name}
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=${T_LIBRARY_PATH}
            -cp ${classpath} org.junit.runner.JUnitCore ${T_CLASS}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES
    LABELS "java;${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${environment}"
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR in native method|JNI local refs:")
endfunction()
