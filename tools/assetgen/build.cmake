# The asset generator: a host program built with the project and run at build time; it writes
# pictures, animations, layouts, particles and sounds into the build's asset tree.
file(GLOB ASSETGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assetgen/*.cpp)
pkg_check_modules(ASSETGEN_PNG REQUIRED IMPORTED_TARGET libpng)
add_executable(assetgen ${ASSETGEN_SOURCES})
# The generator is a build tool: always optimised and without sanitizers, so the asset step
# stays fast in debug and sanitizer builds too.
set_property(TARGET assetgen PROPERTY COMPILE_OPTIONS -O2 ${CANDY_WARNINGS})
set_property(TARGET assetgen PROPERTY LINK_OPTIONS "")
set_target_properties(assetgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_include_directories(assetgen PRIVATE ${CMAKE_SOURCE_DIR}/tools/assetgen)
# LAME encodes the sounds as MP3 (libmp3lame-dev; it ships no pkg-config file).
find_path(ASSETGEN_LAME_INCLUDE lame/lame.h)
find_library(ASSETGEN_LAME_LIB mp3lame)
if(NOT ASSETGEN_LAME_INCLUDE OR NOT ASSETGEN_LAME_LIB)
  message(FATAL_ERROR "the asset generator needs LAME (install libmp3lame-dev)")
endif()
target_include_directories(assetgen SYSTEM PRIVATE ${ASSETGEN_LAME_INCLUDE})
target_link_libraries(assetgen PRIVATE PkgConfig::SDL2 PkgConfig::ASSETGEN_PNG ${ASSETGEN_LAME_LIB})

# Regenerate when the generator or the tables it reads change.
file(GLOB ASSETGEN_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/FileCSV/*.csv
  ${CMAKE_SOURCE_DIR}/assets/FileJSON/audio.json)
set(ASSETGEN_STAMP ${CMAKE_BINARY_DIR}/assetgen.stamp)
add_custom_command(OUTPUT ${ASSETGEN_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CANDY_ASSET_DIR}
  COMMAND $<TARGET_FILE:assetgen> ${CANDY_ASSET_DIR} ${CMAKE_SOURCE_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E touch ${ASSETGEN_STAMP}
  DEPENDS assetgen ${ASSETGEN_INPUTS}
  COMMENT "Generating pictures, animations, layouts and sounds")
add_custom_target(assetgen_run DEPENDS ${ASSETGEN_STAMP})
# hand_assets is defined after this file is included; add_dependencies resolves names late.
add_custom_target(assets ALL)
add_dependencies(assets hand_assets assetgen_run)
