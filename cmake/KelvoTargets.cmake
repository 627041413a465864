include(GoogleTest)

# Warnings are errors in our own code where the project's builds run
# (scripts/build.sh turns KELVO_WERROR on); a plain cmake build, with the
# build type, flags and compiler its user chose, reports them and goes on:
# another compiler or optimisation level finds warnings of its own, some of
# them false (gcc 12 at -O3 in std::string concatenation). Generated code
# gets its own flags.
option(KELVO_WERROR "Treat compiler warnings in the project's own code as errors" OFF)
set(KELVO_WARNINGS -Wall -Wextra)
if(KELVO_WERROR)
  list(APPEND KELVO_WARNINGS -Werror)
endif()

set(KELVO_SANITIZER_FLAGS "")
if(KELVO_SANITIZE STREQUAL "address")
  set(KELVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(KELVO_SANITIZE STREQUAL "thread")
  set(KELVO_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(KELVO_SANITIZE)
  message(FATAL_ERROR "KELVO_SANITIZE must be empty, address or thread")
endif()
if(KELVO_SANITIZER_FLAGS)
  # g++ 12 reports false maybe-uninitialized warnings in sanitized standard
  # headers (<regex>, <functional>).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KELVO_WARNINGS -Wno-maybe-uninitialized)
  endif()
  add_compile_options(${KELVO_SANITIZER_FLAGS})
  add_link_options(${KELVO_SANITIZER_FLAGS})
endif()

# A precompiled header for the libraries: {fmt} comes into nearly every file
# through Foundation/StringClass.h, and parsed once it stops dominating the
# compile of small files. One header serves every library, built by a target
# of its own with only the flags they all share: gcc refuses a header built
# with a macro the file using it does not define. (Not for the tests: with
# the standard headers precompiled, gcc 12 reports false out-of-bounds copies
# in their string concatenations at -O2.)
set(KELVO_COMMON_HEADERS <string> <vector> <memory> <cstring> <cstdint>
  "${PROJECT_SOURCE_DIR}/src/Foundation/Fmt.h")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kelvo_pch_owner.cpp CONTENT "")
add_library(kelvo_library_pch OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/kelvo_pch_owner.cpp)
target_compile_options(kelvo_library_pch PRIVATE ${KELVO_WARNINGS})
set_target_properties(kelvo_library_pch PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(kelvo_library_pch PRIVATE fmt::fmt)
target_precompile_headers(kelvo_library_pch PRIVATE ${KELVO_COMMON_HEADERS})

# kelvo_library(NAME <target> [SOURCES ...] [GLOB] [DEPENDS ...] [PRIVATE_DEPENDS ...])
# A static library for one subsystem. With GLOB, every .cpp beside the
# calling CMakeLists.txt is a source, so parallel work adds files freely.
function(kelvo_library)
  cmake_parse_arguments(ARG "GLOB" "NAME" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(APPEND sources ${globbed})
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_compile_options(${ARG_NAME} PRIVATE ${KELVO_WARNINGS})
  # The fuzz build instruments some libraries and not others: there each
  # library builds its own. Generated scanners and parsers keep their own
  # prologue.
  if(KELVO_BUILD_FUZZ)
    target_precompile_headers(${ARG_NAME} PRIVATE ${KELVO_COMMON_HEADERS})
  else()
    target_precompile_headers(${ARG_NAME} REUSE_FROM kelvo_library_pch)
  endif()
  foreach(source IN LISTS sources)
    if(source MATCHES "^${PROJECT_BINARY_DIR}/")
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  # Users name headers with their folder ("Remote/RemMessage.h"); the
  # library's own folder is on no one else's path.
  target_include_directories(${ARG_NAME}
    PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${ARG_NAME} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# kelvo_test_compile_options(<target>)
# A test program's own sources: the project's warnings, and -O1 where the
# build optimises more: GoogleTest's assertions make large functions that gcc
# spends a quarter of their compile time on at -O2, for programs whose speed
# nobody measures. In a sanitizer's tree at -O0: instrumenting those
# functions costs more again, and every check stays in. The libraries and
# programs under test keep the build's flags.
function(kelvo_test_compile_options target)
  target_compile_options(${target} PRIVATE ${KELVO_WARNINGS})
  if(KELVO_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# How long a test entry may run, in seconds: about fifty times the CPU time
# it takes (user and system, its child processes included). A loaded machine
# must slow CI, not fail it: on two cores at a load of 22, with CI's own
# tests and builds beside, a test gets about a fourteenth of a core, and a
# core shared that way does less work a second (with two processes to a
# core, tests here ran two to three times their CPU time). Entries that need
# more than these defaults name their own limits.
set(KELVO_CASE_TIMEOUT 300)        # one GoogleTest case, plain tree (at most 4 s)
set(KELVO_PROGRAM_TIMEOUT 1800)    # one GoogleTest program run whole, sanitizer trees (at most 35 s)
set(KELVO_SCRIPT_TIMEOUT 600)      # one Python test, any tree (at most 8 s)

# kelvo_test(NAME <exe> LABEL <label> [SOURCES ...] [GLOB] [DEPENDS ...]
#            [SANITIZED_TIMEOUT <seconds>])
# One GoogleTest executable; each test case becomes a CTest entry with the
# label and KELVO_CASE_TIMEOUT (under a sanitizer the whole program is one
# entry, limited to SANITIZED_TIMEOUT, KELVO_PROGRAM_TIMEOUT by default).
function(kelvo_test)
  cmake_parse_arguments(ARG "GLOB" "NAME;LABEL;SANITIZED_TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SANITIZED_TIMEOUT)
    set(ARG_SANITIZED_TIMEOUT ${KELVO_PROGRAM_TIMEOUT})
  endif()
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(APPEND sources ${globbed})
  endif()
  add_executable(${ARG_NAME} ${sources})
  kelvo_test_compile_options(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Compiled sixteen sources at a time: each test source spends most of its
  # compile on the same GoogleTest and library headers and templates, which a
  # batch compiles once. A batch is one translation unit, so a file's own
  # helpers keep names the other files of its program do not use, and a file
  # that opens a namespace to every name after it (`using namespace` outside
  # a function) compiles alone. gcc's warning of a test deriving from a type
  # in an anonymous namespace is for headers seen by many units: each source
  # is still in one unit only.
  set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} opened REGEX "^using namespace ")
    list(FILTER opened EXCLUDE REGEX "_literals;")
    if(opened)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${ARG_NAME} PRIVATE -Wno-subobject-linkage)
  endif()
  # Shared test helpers: "Support/..." (tests/Support).
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(${ARG_NAME} PRIVATE -rdynamic)
  target_compile_definitions(${ARG_NAME} PRIVATE
    KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KELVO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    KELVO_PYTHON="${KELVO_PYTHON}")
  # Under a sanitizer each program runs whole, once: a sanitized process
  # costs more to start and end (shadow memory, the leak check) than most
  # cases take, and each case runs alone in the plain tree.
  if(KELVO_SANITIZE)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_SANITIZED_TIMEOUT})
  else()
    gtest_discover_tests(${ARG_NAME}
      PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${KELVO_CASE_TIMEOUT}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# kelvo_python_test(NAME <name> LABEL <label> SCRIPT <path> [ARGS ...]
#                   [TIMEOUT <seconds>])
# TIMEOUT: the limit in every tree, KELVO_SCRIPT_TIMEOUT by default; a test
# that runs the tree's programs takes the time of the slower tree.
function(kelvo_python_test)
  cmake_parse_arguments(ARG "" "NAME;LABEL;SCRIPT;TIMEOUT" "ARGS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${KELVO_SCRIPT_TIMEOUT})
  endif()
  add_test(NAME ${ARG_NAME}
    COMMAND ${KELVO_PYTHON} ${ARG_SCRIPT} ${ARG_ARGS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "KELVO_BINARY_DIR=${PROJECT_BINARY_DIR};KELVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
