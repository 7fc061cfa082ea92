# One program of the package.
#
#   add_program(name
#       DATA manifest        its built-in data: the library builtin_<name> (BuiltinData.cmake)
#       SOURCES file...      its own routines: the library <name>_lib, which the tests link
#       MAIN file            its executable <name>, on the platform PROGRAM_PLATFORM
#       LINKS target...)     the layers and libraries its routines use (lesson, runtime, ...)
#
# Paths are relative to the calling folder, whose headers the program library offers as
# "<folder>/name.h" to whatever links it.

function(add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DATA;MAIN" "SOURCES;LINKS")
  add_builtin_data(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${arg_DATA})

  add_library(${name}_lib STATIC ${arg_SOURCES})
  target_link_libraries(${name}_lib PUBLIC builtin_${name} ${arg_LINKS})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  layer_headers(${name}_lib ${folder})

  add_executable(${name} ${arg_MAIN})
  target_link_libraries(${name} PRIVATE ${name}_lib ${PROGRAM_PLATFORM})
  set_property(GLOBAL APPEND PROPERTY PACKAGE_PROGRAMS ${name})
endfunction()
