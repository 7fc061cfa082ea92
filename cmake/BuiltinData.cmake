# The build steps that turn the package's pixel art into sources (tools/artgen.cpp).
#
#   add_font_data(OUTVAR)
#       OUTVAR = the generated font source (rt::fontGlyphs from art/font.txt).
#   add_builtin_data(program manifest)
#       The library builtin_<program>: ${CMAKE_BINARY_DIR}/generated/<program>_data.cpp,
#       which defines builtin::<program> (declared in runtime/builtin.h) from the manifest
#       and the art.
#
# A picture that does not match the catalogue fails the build with a message naming it.

set(ART_DIR ${CMAKE_SOURCE_DIR}/art)
set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED_DIR})

function(add_font_data OUTVAR)
  set(out ${GENERATED_DIR}/font_data.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND artgen font ${ART_DIR}/font.txt ${out}
    DEPENDS artgen ${ART_DIR}/font.txt
    COMMENT "Drawing the 8 x 8 font from art/font.txt"
    VERBATIM)
  set(${OUTVAR} ${out} PARENT_SCOPE)
endfunction()

function(add_builtin_data program manifest)
  set(out ${GENERATED_DIR}/${program}_data.cpp)
  file(GLOB art_sources CONFIGURE_DEPENDS ${ART_DIR}/pictures/*.txt)
  add_custom_command(OUTPUT ${out}
    COMMAND artgen data ${program} ${manifest} ${ART_DIR} ${out}
    DEPENDS artgen ${manifest} ${art_sources}
    COMMENT "Building the built-in data of ${program}"
    VERBATIM)
  add_library(builtin_${program} STATIC ${out})
endfunction()
