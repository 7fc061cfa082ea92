# Include folders that hold one layer each.
#
#   layer_headers(target folder [PRIVATE])
#       Lets `target`, and (unless PRIVATE) whatever links it, include the headers of
#       `folder` (a path under the source root, such as runtime or tests/support) as
#       "folder/name.h". The include folder is a folder of the build that holds only a
#       link to that one source folder, so a target reaches the headers of the layers it
#       links and no others: an include of a layer it does not link fails to compile.

# The source root: this project's own, or the package's when a project of its own (the
# fuzzers') builds parts of it.
if(NOT DEFINED MULT_SOURCE_ROOT)
  set(MULT_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
endif()

function(layer_headers target folder)
  string(REPLACE "/" "_" id ${folder})
  set(root ${CMAKE_BINARY_DIR}/layers/${id})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${MULT_SOURCE_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(ARGV2 STREQUAL "PRIVATE")
    target_include_directories(${target} PRIVATE ${root})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
