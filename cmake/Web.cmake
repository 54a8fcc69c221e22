# The browser build (emcmake; scripts/build-web): the engine with its page backend
# (src/platform/browser) and the game, linked into build/web/ as tankfoundry.html,
# .js, .wasm and .data. Libraries come from build/web-deps (scripts/web-deps: Bullet
# and SQLite compiled from Debian's sources, private copies of the header-only ones);
# Emscripten itself provides WebGL2 (GLES3 headers) and OpenAL. No tests here: the
# page is tested in a browser (tests/web).
set(TF_WEB_DEPS ${CMAKE_SOURCE_DIR}/build/web-deps CACHE PATH "scripts/web-deps output")
set(TF_WEB_DATA ${CMAKE_BINARY_DIR}/page-data CACHE PATH "fonts for the page (scripts/web-fonts)")
set(TF_WEB_LINK_EXTRA "" CACHE STRING "more link options for the page (e.g. -sASSERTIONS=1)")
set(TF_STB_INCLUDE ${TF_WEB_DEPS}/include/stb)
set(inc ${TF_WEB_DEPS}/include)

# The game and its libraries catch exceptions (JSON, the command line): Emscripten
# would otherwise turn every throw into an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Stand-ins with the desktop's target names, so the engine's CMake is shared.
function(tf_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(A "" "" "INCLUDE;DEFINE;LINK" ${ARGN})
  if(A_INCLUDE)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${A_INCLUDE})
    set_property(TARGET ${name} PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${A_INCLUDE})
  endif()
  if(A_DEFINE)
    set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${A_DEFINE})
  endif()
  if(A_LINK)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${A_LINK})
  endif()
endfunction()
tf_web_target(fmt::fmt INCLUDE ${inc} DEFINE FMT_HEADER_ONLY=1)
tf_web_target(nlohmann_json::nlohmann_json INCLUDE ${inc})
tf_web_target(spdlog::spdlog INCLUDE ${inc} DEFINE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL
  SPDLOG_NO_THREAD_ID FMT_HEADER_ONLY=1)
tf_web_target(PkgConfig::BULLET INCLUDE ${inc}/bullet
  LINK ${TF_WEB_DEPS}/lib/libBulletDynamics.a ${TF_WEB_DEPS}/lib/libBulletCollision.a
       ${TF_WEB_DEPS}/lib/libLinearMath.a)
tf_web_target(PkgConfig::SQLITE INCLUDE ${inc} LINK ${TF_WEB_DEPS}/lib/libsqlite3.a)
tf_web_target(PkgConfig::OPENAL LINK -lopenal)
tf_web_target(PkgConfig::GLES)
# Desktop only: the page has no SDL, EGL or fontconfig, and its requests use fetch.
tf_web_target(SDL2::SDL2)
tf_web_target(PkgConfig::EGL)
tf_web_target(PkgConfig::FONTCONFIG)
tf_web_target(CURL::libcurl)

include(${CMAKE_CURRENT_LIST_DIR}/GameTargets.cmake)

# The page's own: the header-only libraries' private copies, and how it is linked.
target_include_directories(tankfoundry SYSTEM PRIVATE ${inc})
set_target_properties(tankfoundry PROPERTIES SUFFIX ".html")
set(shell ${CMAKE_SOURCE_DIR}/src/platform/browser/shell.html)
set(prejs ${CMAKE_SOURCE_DIR}/src/platform/browser/page.js)
set(jslib ${CMAKE_SOURCE_DIR}/src/platform/browser/library.js)
set(asyncify_stack ${CMAKE_SOURCE_DIR}/src/platform/browser/asyncify-stack.txt)
target_link_options(tankfoundry PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  # The game's while loop yields to the browser once a frame (platform/core/Page.h).
  # Asyncify makes resumable only the functions on the stack at that wait, listed in
  # browser/asyncify-stack.txt; between them the calls pass through the exception
  # wrappers invoke_* (plain table calls from JavaScript). Nothing else may sleep:
  # browser/library.js replaces Emscripten's fsync, which would (from inside SQLite).
  # Rejected: letting Asyncify instrument all that an indirect call may reach (the wasm
  # grows from 3.5 to 5.8 MB, and every call pays); ASYNCIFY_ADD with the two callers
  # of the wrappers (their calls to invoke_* are then not resumable points).
  # scripts/build-web fails when a listed name no longer exists.
  -sASYNCIFY=1 "-sASYNCIFY_ONLY=@${asyncify_stack}"
  "SHELL:--js-library ${jslib}"
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sENVIRONMENT=web
  "SHELL:--shell-file ${shell}" "SHELL:--pre-js ${prejs}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${TF_WEB_DATA}/fonts@/fonts"
  "SHELL:--exclude-file *.md" "SHELL:--exclude-file */Icons/Web/*" ${TF_WEB_LINK_EXTRA})
set_property(TARGET tankfoundry APPEND PROPERTY LINK_DEPENDS ${shell} ${prejs} ${jslib} ${asyncify_stack})
