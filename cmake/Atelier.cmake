# Helpers shared by every folder of the project.

# Warnings are errors in our own code where we choose (the presets and CI), never in third-party
# headers (those come in as SYSTEM). A plain `cmake -B build` leaves them warnings: another compiler
# or optimisation level finds new ones, which should not stop a packager's or an IDE's build.
option(ATELIER_WERROR "Treat warnings in the project's own code as errors" OFF)
function(atelier_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(ATELIER_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false positives inside std::string once it inlines enough of it (GCC bug
    # 105329): -Wrestrict at -O3, -Warray-bounds with precompiled headers (see atelier_test).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# lld links a test binary in about a third of the CPU time of the default linker; without it (or
# when the flags already choose a linker) the default one links.
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ATELIER_HAS_LLD)
  if(ATELIER_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# clang 14 cannot emit the function-type check's prologue for some inline functions
# ("Cannot represent a difference across sections"); the rest of UBSan stays on.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "undefined")
  add_compile_options(-fno-sanitize=function)
endif()

# Layers: a library sees the headers of its own layer and of the layers below it, nothing else, so
# an upward include fails to compile. Each layer's folder is reached through a link of its own in
# the build tree (layers/<layer>/<layer> -> <source>/<layer>); tests, benchmarks and fuzz targets see
# the whole source tree.
set(ATELIER_LAYER_SEES_engine engine)
set(ATELIER_LAYER_SEES_common engine common)
set(ATELIER_LAYER_SEES_game engine common game)
set(ATELIER_LAYER_SEES_server engine server)
set(ATELIER_LAYER_SEES_app engine common game server app)
set(ATELIER_LAYER_SEES_tools engine common game tools)  # the pace check plays the game's models
# The order inside each layer, lowest first: a folder sees its own layer's folders before it. A
# folder not listed comes after the listed ones, in name order. A library's DEPS are held to it here,
# every #include by scripts/check_layers.py (run by scripts/test.sh).
set(ATELIER_LAYER_ORDER_engine core tween audio platform input effects ui render web bundle)
set(ATELIER_LAYER_ORDER_common util base table storage platform net ui project)
set(ATELIER_LAYER_ORDER_game shared makeover merge orders)
set(ATELIER_LAYER_ORDER_server deploy)
set(ATELIER_LAYER_ORDER_app automation scenes)
set(ATELIER_LAYER_ORDER_tools art sound pace)
foreach(layer engine common game server app tools)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/layers/${layer})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${PROJECT_BINARY_DIR}/layers/${layer}/${layer} SYMBOLIC)
endforeach()

# The layer of the folder being configured: the first part of its path in the source tree.
function(atelier_current_layer out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${rel}")
  if(NOT DEFINED ATELIER_LAYER_SEES_${layer})
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} is in no layer (${rel})")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# Where a folder of a layer stands in its order, as a text that sorts: listed folders first, then the
# others by name, then the top of the layer (folder "").
function(atelier_folder_rank layer folder out)
  list(FIND ATELIER_LAYER_ORDER_${layer} "${folder}" index)
  if(folder STREQUAL "")
    set(rank "2")
  elseif(index GREATER_EQUAL 0)
    string(LENGTH "${index}" digits)
    string(SUBSTRING "000${index}" ${digits} 3 padded)  # three digits sort as numbers: 005 < 010
    set(rank "0-${padded}")
  else()
    set(rank "1-${folder}")
  endif()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

# Gives `target` the include folders of its layer and fails when it links a library of a layer it
# must not see, or of its own layer's folders above its own.
function(atelier_layer target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  atelier_current_layer(layer)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/${layer} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${rel}")
  set_property(TARGET ${target} PROPERTY ATELIER_LAYER ${layer})
  set_property(TARGET ${target} PROPERTY ATELIER_FOLDER "${folder}")
  atelier_folder_rank(${layer} "${folder}" rank)
  foreach(seen ${ATELIER_LAYER_SEES_${layer}})
    target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/layers/${seen})
  endforeach()
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      get_target_property(dep_layer ${dep} ATELIER_LAYER)
      if(dep_layer AND NOT dep_layer IN_LIST ATELIER_LAYER_SEES_${layer})
        message(FATAL_ERROR "${target} (${layer}) links ${dep} of the layer ${dep_layer} above it")
      endif()
      if(dep_layer STREQUAL layer)
        get_target_property(dep_folder ${dep} ATELIER_FOLDER)
        atelier_folder_rank(${layer} "${dep_folder}" dep_rank)
        if(dep_rank STRGREATER rank)
          message(FATAL_ERROR "${target} (${layer}/${folder}) links ${dep} of ${layer}/${dep_folder}, which stands "
                              "above it in ATELIER_LAYER_ORDER_${layer}: ${ATELIER_LAYER_ORDER_${layer}}")
        endif()
      endif()
    endif()
  endforeach()
endfunction()

# Precompiled headers, each made once by a target of its own and reused by every target of its kind
# (a header made per target costs more than it saves). GCC loads a precompiled header whole, in
# about a third of the time it takes to parse it, so with GCC only the test framework, which nearly
# every test source uses, pays; a header with JSON in it costs the many sources that use neither more
# than the few that do save. Clang reads one lazily: there the libraries precompile JSON and fmt too.
option(ATELIER_PCH "Precompile the test framework (with clang also JSON and fmt)" ON)
set(atelier_use_pch ${ATELIER_PCH})
# Through ccache, clang builds without: its precompiled header records the checkout's folder, so in a
# clone elsewhere (CI) every source that uses it misses the cache. The clang preset then compiles in
# 838 CPU-seconds from another clone's cache with the header, 31 without; from an empty cache the
# header saves 16 % (1000 -> 838).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(atelier_use_pch OFF)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND atelier_use_pch)
  # ccache can cache a precompiled header's users only when the header carries no time stamp.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND atelier_use_pch)
  # Without these ccache refuses every source that uses a precompiled header. The header's bytes
  # are still hashed, so a changed header is never taken from the cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ccache)
endif()
# Makes the target `name` that precompiles the given headers; it links `libs` to get the compile
# flags of the targets that reuse it, which a precompiled header needs.
function(atelier_pch_target name libs)
  file(WRITE ${PROJECT_BINARY_DIR}/${name}.cpp "")
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${libs})
  atelier_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()
if(atelier_use_pch)
  set(std_headers <filesystem> <functional> <string> <thread> <vector>)
  set(json_fmt)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(json_fmt <nlohmann/json.hpp> <fmt/format.h>)
    atelier_pch_target(atelier_library_pch "nlohmann_json::nlohmann_json;fmt::fmt" ${json_fmt} ${std_headers})
  endif()
  if(ATELIER_BUILD_TESTS)
    atelier_pch_target(atelier_test_pch "GTest::gtest;nlohmann_json::nlohmann_json;fmt::fmt" <gtest/gtest.h>
      ${json_fmt} ${std_headers})
  endif()
endif()

# atelier_library(NAME [SOURCES ...] [DEPS ...])
# One static library per source folder; sources default to every .cpp of the folder.
function(atelier_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  atelier_layer(${name} DEPS ${ARG_DEPS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  atelier_warnings(${name})
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json fmt::fmt)
  if(TARGET atelier_library_pch)
    target_precompile_headers(${name} REUSE_FROM atelier_library_pch)
  endif()
endfunction()

# atelier_test(NAME [OWN_MAIN] [THREADED] [SOURCES ...] [DEPS ...])
# One GoogleTest binary per source folder; sources default to every .cpp of the folder.
# OWN_MAIN: the binary brings its own main() (for example to act as a child process).
# THREADED: its code runs threads (timers, web, servers, logging); ThreadSanitizer checks it.
function(atelier_test name)
  cmake_parse_arguments(ARG "OWN_MAIN;THREADED" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(STATUS "${name}: no tests yet, skipped")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} atelier_test_support GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE atelier_test_main)
  endif()
  atelier_warnings(${name})
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json fmt::fmt)
  if(TARGET atelier_test_pch)
    target_precompile_headers(${name} REUSE_FROM atelier_test_pch)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-error=array-bounds)  # stays a warning: GCC bug 105329
    endif()
  endif()
  set(labels)
  if(ARG_THREADED)
    set(labels LABELS threaded)  # the tsan preset runs these
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${labels})
endfunction()

# Adds every direct subfolder (of each given folder) that carries a CMakeLists.txt.
macro(atelier_add_folders)
  foreach(top ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${top}/CMakeLists.txt)
      add_subdirectory(${top})
    elseif(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${top})
      file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${top} ${CMAKE_CURRENT_SOURCE_DIR}/${top}/*)
      list(SORT children)
      foreach(child ${children})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${top}/${child}/CMakeLists.txt)
          add_subdirectory(${top}/${child})
        endif()
      endforeach()
    endif()
  endforeach()
endmacro()
