# The engine (src/platform), the game (tf_game) and the app (tankfoundry): written once,
# for the desktop build (CMakeLists.txt) and the page (cmake/Web.cmake). The caller has
# found the libraries first, or made stand-ins with the same target names (the page);
# what differs per platform (the page's link options, the desktop's install rules)
# stays with the caller.
add_subdirectory(${CMAKE_SOURCE_DIR}/src/platform ${CMAKE_BINARY_DIR}/src/platform)

# The game: every folder under src/ but platform/ (the engine) and app/ (main). New
# folders and files are picked up by the glob; the game compiles under the engine's
# boundary (see src/platform/CMakeLists.txt), so it sees platform/ headers only.
file(GLOB_RECURSE TF_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.c)
list(FILTER TF_GAME_SOURCES EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/(platform|app)/")

add_library(tf_game STATIC ${TF_GAME_SOURCES})
target_compile_options(tf_game PRIVATE ${TF_WARNINGS})
target_link_libraries(tf_game PUBLIC tf_engine)
tf_game_boundary(tf_game)

# The app: main, the window loop and the headless runner, under the same boundary.
file(GLOB TF_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
add_executable(tankfoundry ${TF_APP_SOURCES})
target_compile_options(tankfoundry PRIVATE ${TF_WARNINGS})
target_link_libraries(tankfoundry PRIVATE tf_game tf_engine)
tf_game_boundary(tankfoundry)
