# corvel_proto_library(NAME PROTO_DIR <dir under src> [SOURCES ...] [DEPS ...])
#   Generates C++ from every .proto of the folder at build time and builds it,
#   with SOURCES (our own code over it), into NAME_impl. NAME itself links that
#   archive whole: each generated file registers its descriptors from a static
#   initialiser, and messages are looked up by type name, so no file may be
#   dropped because nothing names it.
#   The .proto files import each other by bare file name ("common.proto"), so
#   protoc runs from the folder itself; the generated headers are reached as
#   "<dir>/<name>.pb.h".

find_package(Protobuf 3.21 REQUIRED)

function(corvel_proto_library name)
  cmake_parse_arguments(A "" "PROTO_DIR" "SOURCES;DEPS" ${ARGN})
  set(proto_dir "${CORVEL_SRC_ROOT}/${A_PROTO_DIR}")
  set(gen_root "${CMAKE_CURRENT_BINARY_DIR}/${name}_gen")
  set(gen_dir "${gen_root}/${A_PROTO_DIR}")
  file(GLOB protos CONFIGURE_DEPENDS "${proto_dir}/*.proto")
  file(MAKE_DIRECTORY "${gen_dir}")

  set(generated)
  foreach(proto IN LISTS protos)
    get_filename_component(stem "${proto}" NAME_WLE)
    set(outs "${gen_dir}/${stem}.pb.cc" "${gen_dir}/${stem}.pb.h")
    add_custom_command(
      OUTPUT ${outs}
      COMMAND protobuf::protoc --proto_path=${proto_dir} --cpp_out=${gen_dir} ${proto}
      # Imports are by bare name within the folder; any of them may change
      # what this file generates.
      DEPENDS ${protos} protobuf::protoc
      COMMENT "protoc ${A_PROTO_DIR}/${stem}.proto"
      VERBATIM)
    list(APPEND generated ${outs})
  endforeach()

  # The generated code is protoc's, not ours: no -Werror on it, and its
  # headers are system headers for the code that includes them.
  add_library(${name}_generated OBJECT ${generated})
  target_include_directories(${name}_generated SYSTEM PUBLIC "${gen_dir}" "${gen_root}")
  target_link_libraries(${name}_generated PUBLIC protobuf::libprotobuf)

  add_library(${name}_impl STATIC ${A_SOURCES} $<TARGET_OBJECTS:${name}_generated>)
  target_include_directories(${name}_impl PUBLIC "${CORVEL_SRC_ROOT}")
  target_include_directories(${name}_impl SYSTEM PUBLIC "${gen_dir}" "${gen_root}")
  target_link_libraries(${name}_impl PUBLIC protobuf::libprotobuf ${A_DEPS})
  add_dependencies(${name}_impl ${name}_generated)
  corvel_warnings(${name}_impl)

  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_impl>")
endfunction()
