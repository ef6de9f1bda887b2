# Compile options shared by every target of the project, and the helpers that
# declare the libraries, programs and tests.

add_library(tavrisk_options INTERFACE)
target_compile_features(tavrisk_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(tavrisk_options INTERFACE -Wall -Wextra -Werror -pedantic)
# Qt safety: no silent conversions between byte strings and QString; every
# conversion goes through the codec.
target_compile_definitions(tavrisk_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH)

# The layers: no folder includes a header of a layer above it, and the core and
# tavrisk-cli include no Qt header (cmake/CheckLayers.cmake holds the table).
# Every target links tavrisk_options, so the check runs before anything
# compiles, and again when a source of a checked folder changes.
include(CheckLayers)
set(tavrisk_layer_sources "")
foreach(tavrisk_layer IN LISTS TAVRISK_LAYERS)
  file(GLOB_RECURSE tavrisk_layer_files CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/${tavrisk_layer}/*.cpp" "${PROJECT_SOURCE_DIR}/${tavrisk_layer}/*.h")
  list(APPEND tavrisk_layer_sources ${tavrisk_layer_files})
endforeach()
add_custom_command(
  OUTPUT "${PROJECT_BINARY_DIR}/tavrisk_layers.stamp"
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake"
  COMMAND ${CMAKE_COMMAND} -E touch "${PROJECT_BINARY_DIR}/tavrisk_layers.stamp"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake" ${tavrisk_layer_sources}
  COMMENT "Checking the includes across the layers"
  VERBATIM)
add_custom_target(tavrisk_layers DEPENDS "${PROJECT_BINARY_DIR}/tavrisk_layers.stamp")
add_dependencies(tavrisk_options tavrisk_layers)
unset(tavrisk_layer_sources)
unset(tavrisk_layer_files)

# tavrisk_core_library(NAME DIR): a static library of every .cpp in DIR. The
# core libraries use the standard library and POSIX only.
function(tavrisk_core_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${dir}/*.h")
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC tavrisk_options)
endfunction()

# The test programs of a build with TAVRISK_TEST_PCH share two precompiled
# headers, GoogleTest's (the Qt-free tests) and GoogleTest's with the common Qt
# headers (the Qt tests, which compile with other flags): every test program
# parses them again otherwise, a second or two each in the sanitizer build.
# The first test program of each kind makes its header, the others reuse it;
# GCC refuses a header made with other flags (-Winvalid-pch, an error here).
# The release build leaves it off, so that every test file is still compiled
# on its own includes and clang-tidy reads the compile commands as they are.
option(TAVRISK_TEST_PCH "Precompile the headers the test programs share" OFF)
set(TAVRISK_TEST_PCH_HEADERS <gmock/gmock.h> <gtest/gtest.h> <functional> <string> <vector>)
set(TAVRISK_QT_TEST_PCH_HEADERS ${TAVRISK_TEST_PCH_HEADERS}
  <QApplication> <QDir> <QKeyEvent> <QLabel> <QLineEdit> <QString> <QTimer> <QWidget>)

# tavrisk_test_precompiled_headers(TARGET): TARGET makes or reuses the
# precompiled header of its kind (Qt test or not) when TAVRISK_TEST_PCH is on.
function(tavrisk_test_precompiled_headers target)
  if(NOT TAVRISK_TEST_PCH)
    return()
  endif()
  if(TAVRISK_TEST_MAIN STREQUAL "GTest::gtest_main")
    set(kind core)
    set(headers ${TAVRISK_TEST_PCH_HEADERS})
  else()
    set(kind qt)
    set(headers ${TAVRISK_QT_TEST_PCH_HEADERS})
  endif()
  get_property(host GLOBAL PROPERTY tavrisk_test_pch_${kind})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY tavrisk_test_pch_${kind} ${target})
  endif()
endfunction()

# tavrisk_add_tests(DIR LIBS...): one test program per DIR/*_test.cpp, each
# registered with CTest under its file name. Its main comes from
# TAVRISK_TEST_MAIN when the caller sets it (the Qt tests' own main), else
# from GoogleTest.
function(tavrisk_add_tests dir)
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  foreach(src IN LISTS tests)
    get_filename_component(base "${src}" NAME_WE)
    get_filename_component(group "${dir}" NAME)
    set(target "${group}_${base}")
    add_executable(${target} "${src}")
    if(NOT TAVRISK_TEST_MAIN)
      set(TAVRISK_TEST_MAIN GTest::gtest_main)
    endif()
    target_link_libraries(${target} PRIVATE ${ARGN} tavrisk_test_support GTest::gtest GTest::gmock ${TAVRISK_TEST_MAIN} tavrisk_options)
    tavrisk_test_precompiled_headers(${target})
    set(environment "QT_QPA_PLATFORM=offscreen")
    if(group MATCHES "^(app|qt|harvest-cli)$")
      # Under AddressSanitizer: the web engine's own code frees some objects
      # through a base of another size, which the sanitizer would report.
      list(APPEND environment "ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0")
    endif()
    # A program whose tests mostly wait out real seconds is split into
    # TAVRISK_TEST_SHARDS_<target> shards (GoogleTest's own sharding), which
    # CTest runs side by side, each as "<group>/<base>:<shard>".
    set(shards 1)
    if(DEFINED TAVRISK_TEST_SHARDS_${target})
      set(shards ${TAVRISK_TEST_SHARDS_${target}})
    endif()
    if(shards GREATER 1)
      math(EXPR last "${shards} - 1")
      foreach(shard RANGE ${last})
        add_test(NAME "${group}/${base}:${shard}" COMMAND ${target})
        set_tests_properties("${group}/${base}:${shard}" PROPERTIES
          ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
          TIMEOUT 300)
      endforeach()
    else()
      add_test(NAME "${group}/${base}" COMMAND ${target})
      set_tests_properties("${group}/${base}" PROPERTIES
        ENVIRONMENT "${environment}"
        TIMEOUT 300)
    endif()
  endforeach()
endfunction()
