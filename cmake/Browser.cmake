# The browser build (emscripten): its libraries come from the prefix that scripts/web/build-deps.sh
# makes from Debian's source packages, under the same target names as the desktop's, so the
# folders' CMake files stay the same. No threads, no libcurl (the Fetch transport stands in), no
# servers or tools.
set(ATELIER_WEB_PREFIX "" CACHE PATH "Prefix with the libraries built for the browser")
if(NOT IS_DIRECTORY "${ATELIER_WEB_PREFIX}")
  message(FATAL_ERROR "ATELIER_WEB_PREFIX (${ATELIER_WEB_PREFIX}) is no folder: run scripts/web/build-deps.sh")
endif()
list(APPEND CMAKE_PREFIX_PATH ${ATELIER_WEB_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${ATELIER_WEB_PREFIX})
set(ZLIB_ROOT ${ATELIER_WEB_PREFIX})

# emcc's own SDL 1 headers would shadow SDL2's. The game throws and catches (bad settings, number
# parsing), which emscripten leaves out unless asked. Its clang warns that the coroutine header it
# has is going away, which is why engine/core/coroutine.h picks between the two.
add_compile_options(-sUSE_SDL=0 -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-sUSE_SDL=0 -fexceptions)

# Straight to the prefix's package files: emscripten's sysroot carries SDL2 package files of its
# own (for its ports, which would download SDL).
foreach(package SDL2 SDL2_ttf SDL2_image SDL2_mixer fmt libzip)
  set(${package}_DIR ${ATELIER_WEB_PREFIX}/lib/cmake/${package} CACHE PATH "" FORCE)
endforeach()
foreach(package nlohmann_json CLI11)
  set(${package}_DIR ${ATELIER_WEB_PREFIX}/share/cmake/${package} CACHE PATH "" FORCE)
endforeach()

find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
# SDL2_image decodes PNG with its own stb code, yet its package file asks for libpng.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(libzip CONFIG REQUIRED)

# The prefix holds static libraries only; their targets carry a -static suffix.
function(atelier_browser_alias name static)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${static} ${ARGN})
  endif()
endfunction()
atelier_browser_alias(SDL2::SDL2 SDL2::SDL2-static)
atelier_browser_alias(SDL2_ttf::SDL2_ttf SDL2_ttf::SDL2_ttf-static ZLIB::ZLIB)
atelier_browser_alias(SDL2_image::SDL2_image SDL2_image::SDL2_image-static)
atelier_browser_alias(SDL2_mixer::SDL2_mixer SDL2_mixer::SDL2_mixer-static)
atelier_browser_alias(PkgConfig::LIBZIP libzip::zip)
atelier_browser_alias(Threads::Threads "")
