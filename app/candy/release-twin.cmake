# candy-release: the same candy, optimised and without sanitizers, built only in sanitized trees.
# The golden corpus plays every replay at the design screen with the sanitized candy and at the
# other screen shapes with this one, against the same recorded dumps: the shapes check layout
# independence, which needs no sanitizer, and cost a fifth of the time this way.
# Included from the top-level CMakeLists.txt, so the engine's and the game's per-file properties
# (the quiet third-party sources, the analytics key) apply here too.
set(_twin_options -O2 -g0 ${CANDY_WARNINGS})

add_library(engine_release STATIC EXCLUDE_FROM_ALL ${ENGINE_SOURCES} ${ENGINE_PLATFORM_SOURCES})
target_include_directories(engine_release PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(engine_release PRIVATE PkgConfig::SDL2 PkgConfig::SQLITE3)
target_link_libraries(engine_release PUBLIC PkgConfig::GLES2 Threads::Threads)

file(GLOB _twin_egl CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/platform/egl/*.cpp)
add_library(engine_egl_release STATIC EXCLUDE_FROM_ALL ${_twin_egl})
target_link_libraries(engine_egl_release PUBLIC engine_release PkgConfig::EGL)

add_library(game_release STATIC EXCLUDE_FROM_ALL ${GAME_SOURCES})
target_include_directories(game_release PUBLIC ${CMAKE_SOURCE_DIR}/Classes ${CMAKE_SOURCE_DIR})
target_include_directories(game_release PRIVATE ${CANDY_JNI_INCLUDE_DIRS})
target_link_libraries(game_release PUBLIC engine_release)

file(GLOB _twin_app CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/candy/*.cpp)
add_executable(candy-release ${_twin_app})
target_include_directories(candy-release PRIVATE ${CMAKE_SOURCE_DIR}/app/candy)
target_link_libraries(candy-release PRIVATE game_release engine_release engine_egl_release)
target_compile_definitions(candy-release PRIVATE CANDY_DEFAULT_ASSET_DIR="${CANDY_ASSET_DIR}")
add_dependencies(candy-release assets)

foreach(_twin engine_release engine_egl_release game_release candy-release)
  set_property(TARGET ${_twin} PROPERTY COMPILE_OPTIONS ${_twin_options})
  set_property(TARGET ${_twin} PROPERTY LINK_OPTIONS "")
endforeach()
