# The JDK that builds the Java sides and embeds the JVM.
#
# Found from JAVA_HOME when it is set, else from the real path of `javac`
# (the /usr/bin entry is a chain of links into the JDK). Sets:
#   CORVEL_JDK_HOME, CORVEL_JAVAC, CORVEL_JNI_INCLUDE_DIRS, CORVEL_LIBJVM
#
# corvel_java_classes(NAME SOURCE_DIR <dir> [DEPENDS <java target>...])
#   Compiles every .java file under SOURCE_DIR with javac into
#   ${CMAKE_CURRENT_BINARY_DIR}/java/NAME, as the target NAME, against the
#   classes of the DEPENDS targets. The output folder is in the target's
#   property CORVEL_JAVA_CLASSES_DIR.

if(DEFINED ENV{JAVA_HOME} AND NOT "$ENV{JAVA_HOME}" STREQUAL "")
  set(jdk_home "$ENV{JAVA_HOME}")
else()
  find_program(javac_on_path javac REQUIRED)
  file(REAL_PATH "${javac_on_path}" javac_real)
  get_filename_component(jdk_bin "${javac_real}" DIRECTORY)
  get_filename_component(jdk_home "${jdk_bin}" DIRECTORY)
endif()
set(CORVEL_JDK_HOME "${jdk_home}" CACHE PATH "JDK used for the Java bridge")

find_program(CORVEL_JAVAC javac PATHS "${CORVEL_JDK_HOME}/bin" NO_DEFAULT_PATH REQUIRED)
find_path(jni_header jni.h PATHS "${CORVEL_JDK_HOME}/include" NO_DEFAULT_PATH REQUIRED)
find_file(CORVEL_LIBJVM libjvm.so PATHS "${CORVEL_JDK_HOME}/lib/server" NO_DEFAULT_PATH REQUIRED)
set(CORVEL_JNI_INCLUDE_DIRS "${jni_header}" "${jni_header}/linux")
message(STATUS "Java bridge: JDK ${CORVEL_JDK_HOME}")

function(corvel_java_classes name)
  cmake_parse_arguments(A "" "SOURCE_DIR" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${A_SOURCE_DIR}/*.java")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/java/${name}")
  set(stamp "${out}.stamp")
  set(cp)
  set(dep_stamps)
  foreach(dep IN LISTS A_DEPENDS)
    get_target_property(dep_out ${dep} CORVEL_JAVA_CLASSES_DIR)
    list(APPEND cp "${dep_out}")
    list(APPEND dep_stamps "${dep_out}.stamp")
  endforeach()
  set(cp_args)
  if(cp)
    list(JOIN cp ":" cp_text)
    set(cp_args -classpath "${cp_text}")
  endif()
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${out}"
    COMMAND "${CORVEL_JAVAC}" --release 17 -encoding UTF-8 -Xlint:all -Werror
            ${cp_args} -d "${out}" ${sources}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} ${dep_stamps}
    COMMENT "javac ${name}"
    VERBATIM)
  add_custom_target(${name} DEPENDS "${stamp}")
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES CORVEL_JAVA_CLASSES_DIR "${out}")
endfunction()
