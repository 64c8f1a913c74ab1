# Helpers shared by every folder of the project.

# Warnings are errors in our own code, never in third-party headers (those come in as SYSTEM).
function(atelier_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # -Wrestrict: GCC 12 reports false positives inside std::string at -O3 (GCC bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# clang 14 cannot emit the function-type check's prologue for some inline functions
# ("Cannot represent a difference across sections"); the rest of UBSan stays on.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "undefined")
  add_compile_options(-fno-sanitize=function)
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
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  atelier_warnings(${name})
endfunction()

# atelier_test(NAME [OWN_MAIN] [SOURCES ...] [DEPS ...])
# One GoogleTest binary per source folder; sources default to every .cpp of the folder.
# OWN_MAIN: the binary brings its own main() (for example to act as a child process).
function(atelier_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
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
  target_compile_definitions(${name} PRIVATE
    ATELIER_RESOURCES_DIR="${ATELIER_RESOURCES_DIR}"
    ATELIER_BINARY_DIR="${PROJECT_BINARY_DIR}")
  atelier_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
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
