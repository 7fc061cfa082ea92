# The web edition (configured with Emscripten's toolchain, see `make web`): every program
# of the package linked into one WebAssembly module, with the page around it in web/.
#
# The program folders are read as they are, out of the default build, so only what the
# module needs is built from them; the native-only targets they define are never built.

# artgen runs on the build machine, so it is built with the build machine's compiler.
find_program(HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(HOST_ARTGEN ${CMAKE_BINARY_DIR}/host/artgen)
# The binary is a by-product: a custom command's output may not be an imported target's file.
add_custom_command(OUTPUT ${HOST_ARTGEN}.built BYPRODUCTS ${HOST_ARTGEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR}
          ${CMAKE_SOURCE_DIR}/tools/artgen.cpp ${CMAKE_SOURCE_DIR}/runtime/png.cpp
          ${CMAKE_SOURCE_DIR}/runtime/checksum.cpp -o ${HOST_ARTGEN}
  COMMAND ${CMAKE_COMMAND} -E touch ${HOST_ARTGEN}.built
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/artgen.cpp ${CMAKE_SOURCE_DIR}/runtime/png.cpp
          ${CMAKE_SOURCE_DIR}/runtime/checksum.cpp
  COMMENT "Building artgen for the build machine"
  VERBATIM)
add_custom_target(host_artgen DEPENDS ${HOST_ARTGEN}.built)
add_executable(artgen IMPORTED GLOBAL)
set_target_properties(artgen PROPERTIES IMPORTED_LOCATION ${HOST_ARTGEN})

include(${CMAKE_SOURCE_DIR}/cmake/Layers.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/BuiltinData.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/Program.cmake)

# Stand-ins for the native libraries, so that the folders' native-only targets can be
# defined (they are never built here).
foreach(native PkgConfig::SDL2 PkgConfig::CAIRO GTest::gtest GTest::gtest_main Threads::Threads)
  add_library(${native} INTERFACE IMPORTED)
endforeach()

add_subdirectory(runtime EXCLUDE_FROM_ALL)
add_subdirectory(runtime/platform/web EXCLUDE_FROM_ALL)
set(PROGRAM_PLATFORM runtime_web)
foreach(folder lesson ${PACKAGE_FOLDERS})
  add_subdirectory(${folder} EXCLUDE_FROM_ALL)
endforeach()
write_program_registry()

add_subdirectory(web)
