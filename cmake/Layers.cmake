# Include folders that hold one layer each.
#
#   layer_headers(target folder [PRIVATE])
#       Lets `target`, and (unless PRIVATE) whatever links it, include the headers of
#       `folder` (a path under the source root, such as runtime or tests/support) as
#       "folder/name.h". The include folder is a folder of the build that holds only links
#       to that one source folder, so a target reaches the headers of the layers it links
#       and no others: an include of a layer it does not link fails to compile. A folder
#       below `folder` with a CMakeLists.txt of its own (runtime/platform/sdl) is a layer of
#       its own and is left out: its headers come only with its own layer_headers().

# The source root: this project's own, or the package's when a project of its own (the
# fuzzers') builds parts of it.
if(NOT DEFINED MULT_SOURCE_ROOT)
  set(MULT_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
endif()

# Makes `link` show `source`: a link to the folder itself, or, where a layer of its own lies
# below it, a folder of links to everything else. A new file in such a folder configures the
# build again, so that its link is made.
function(_layer_mirror source link)
  file(GLOB_RECURSE inner ${source}/*/CMakeLists.txt)
  if(NOT inner)
    if(NOT EXISTS ${link} AND NOT IS_SYMLINK ${link})
      get_filename_component(parent ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${source} ${link} SYMBOLIC)
    endif()
    return()
  endif()
  # A build configured before the layer below was one holds a link to the whole folder.
  if(IS_SYMLINK ${link})
    file(REMOVE ${link})
  endif()
  file(MAKE_DIRECTORY ${link})
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${source}/*)
  foreach(entry ${entries})
    get_filename_component(name ${entry} NAME)
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt)
      if(IS_SYMLINK ${link}/${name})
        file(REMOVE ${link}/${name})
      endif()
    elseif(IS_DIRECTORY ${entry})
      _layer_mirror(${entry} ${link}/${name})
    elseif(NOT EXISTS ${link}/${name})
      file(CREATE_LINK ${entry} ${link}/${name} SYMBOLIC)
    endif()
  endforeach()
endfunction()

function(layer_headers target folder)
  string(REPLACE "/" "_" id ${folder})
  set(root ${CMAKE_BINARY_DIR}/layers/${id})
  _layer_mirror(${MULT_SOURCE_ROOT}/${folder} ${root}/${folder})
  get_target_property(type ${target} TYPE)
  if(ARGV2 STREQUAL "PRIVATE")
    target_include_directories(${target} PRIVATE ${root})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
