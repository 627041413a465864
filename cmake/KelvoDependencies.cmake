# Every dependency is a Debian package installed by scripts/setup-deps.sh.
# Each is looked up quietly and checked with kelvo_require, which names the
# package to install when it is missing.
include(KelvoRequire)

find_package(PkgConfig QUIET)
kelvo_require(pkg-config "pkg-config" PKG_CONFIG_FOUND)
find_package(Threads REQUIRED)
find_package(OpenSSL 3.0 QUIET)
kelvo_require(libssl-dev "OpenSSL 3.0 headers and libraries" OPENSSL_FOUND)
find_program(KELVO_OPENSSL_PROGRAM openssl)
kelvo_require(openssl "The openssl command (TLS tests make their certificates and server with it)"
  KELVO_OPENSSL_PROGRAM)
find_program(KELVO_TMUX_PROGRAM tmux)
kelvo_require(tmux "The tmux command (the kelsql console tests run kelsql at a terminal in it)"
  KELVO_TMUX_PROGRAM)
find_package(fmt QUIET)
kelvo_require(libfmt-dev "fmt" fmt_FOUND)
if(KELVO_BUILD_TESTS)
  find_package(GTest QUIET)
  kelvo_require(libgtest-dev "GoogleTest" TARGET GTest::gtest_main)
  kelvo_require(libgmock-dev "GoogleMock" TARGET GTest::gmock)
endif()
find_package(Python3 QUIET COMPONENTS Interpreter)
kelvo_require(python3 "Python 3 (the test peer and generated test tables run on it)" Python3_Interpreter_FOUND)
# The interpreter itself: a version manager's wrapper script in its place
# costs seconds at each of the test peer's starts on a loaded machine.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE KELVO_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE kelvo_python_result)
if(NOT kelvo_python_result EQUAL 0 OR NOT EXISTS "${KELVO_PYTHON}")
  set(KELVO_PYTHON ${Python3_EXECUTABLE})
endif()
find_package(BISON 3.8 QUIET)
kelvo_require(bison "bison 3.8 or later" BISON_FOUND)
find_package(FLEX 2.6 QUIET)
kelvo_require(flex "flex 2.6 or later" FLEX_FOUND)
# flex only recommends the package with the header its C++ scanners include.
find_path(KELVO_FLEXLEXER_INCLUDE_DIR FlexLexer.h)
kelvo_require(libfl-dev "FlexLexer.h" KELVO_FLEXLEXER_INCLUDE_DIR)
if(KELVO_BUILD_BENCH AND NOT KELVO_SANITIZE)
  find_package(benchmark QUIET)
  kelvo_require(libbenchmark-dev "Google Benchmark" benchmark_FOUND)
endif()
pkg_check_modules(GMP QUIET IMPORTED_TARGET gmp)
kelvo_require(libgmp-dev "GMP" GMP_FOUND)
pkg_check_modules(TOMMATH QUIET IMPORTED_TARGET libtommath)
kelvo_require(libtommath-dev "LibTomMath" TOMMATH_FOUND)
pkg_check_modules(ICU QUIET IMPORTED_TARGET icu-uc icu-i18n)
kelvo_require(libicu-dev "ICU" ICU_FOUND)
pkg_check_modules(XXHASH QUIET IMPORTED_TARGET libxxhash)
kelvo_require(libxxhash-dev "xxHash" XXHASH_FOUND)
pkg_check_modules(LIBEDIT QUIET IMPORTED_TARGET libedit)
kelvo_require(libedit-dev "libedit" LIBEDIT_FOUND)
find_path(KELVO_CONCURRENTQUEUE_INCLUDE_DIR concurrentqueue/concurrentqueue.h)
kelvo_require(libconcurrentqueue-dev "concurrentqueue/concurrentqueue.h" KELVO_CONCURRENTQUEUE_INCLUDE_DIR)
find_package(roaring QUIET)

# The programs link the libraries above from the packages' static archives
# where a target sets KELVO_STATIC_DEPENDENCIES (kelvo_static_dependencies);
# everything else keeps the shared forms. A program that maps and relocates
# a dozen shared libraries spends a quarter of its start-up in the dynamic
# linker. libstdc++ and fmt stay shared: fmt ships no archive, and two
# copies of libstdc++ in one process must not be.
set(KELVO_STATIC_LINK "$<BOOL:$<TARGET_PROPERTY:KELVO_STATIC_DEPENDENCIES>>")

# The archives of a pkg-config module's static closure (lib<name>.a found
# beside it or on the default path); the C library's own parts (pthread, m,
# dl) and names without an archive stay -l<name>.
function(kelvo_static_closure out module)
  set(items "")
  foreach(name IN LISTS ${module}_STATIC_LIBRARIES)
    string(MAKE_C_IDENTIFIER "${name}" id)
    if(NOT name MATCHES "^(c|m|dl|pthread|rt)$")
      find_library(KELVO_ARCHIVE_${id} NAMES lib${name}.a HINTS ${${module}_STATIC_LIBRARY_DIRS})
    endif()
    if(KELVO_ARCHIVE_${id})
      list(APPEND items "${KELVO_ARCHIVE_${id}}")
    else()
      list(APPEND items "-l${name}")
    endif()
  endforeach()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# A pkg-config target links its shared libraries, or its archives where the
# target being linked asks for them.
function(kelvo_static_switch module)
  get_target_property(shared PkgConfig::${module} INTERFACE_LINK_LIBRARIES)
  kelvo_static_closure(archives ${module})
  set_target_properties(PkgConfig::${module} PROPERTIES INTERFACE_LINK_LIBRARIES
    "$<IF:${KELVO_STATIC_LINK},${archives},${shared}>")
endfunction()
foreach(module IN ITEMS GMP TOMMATH ICU XXHASH LIBEDIT)
  kelvo_static_switch(${module})
endforeach()
# libbsd's archive (in libedit's closure) calls into libmd's.
find_library(KELVO_ARCHIVE_md NAMES libmd.a)
if(KELVO_ARCHIVE_md)
  set_property(TARGET PkgConfig::LIBEDIT APPEND PROPERTY INTERFACE_LINK_LIBRARIES
    "$<${KELVO_STATIC_LINK}:${KELVO_ARCHIVE_md}>")
endif()

# OpenSSL the same way, through targets of our own (kelvo_ssl with
# kelvo_crypto): FindOpenSSL's targets name one file each.
foreach(part IN ITEMS crypto:Crypto ssl:SSL)
  string(REPLACE ":" ";" part "${part}")
  list(GET part 0 name)
  list(GET part 1 imported)
  pkg_check_modules(KELVO_LIB${imported} QUIET lib${name})
  kelvo_static_closure(archives KELVO_LIB${imported})
  if(NOT KELVO_LIB${imported}_FOUND)
    set(archives OpenSSL::${imported})
  endif()
  add_library(kelvo_${name} INTERFACE)
  target_link_libraries(kelvo_${name} INTERFACE
    "$<IF:${KELVO_STATIC_LINK},${archives},OpenSSL::${imported}>")
endforeach()
target_link_libraries(kelvo_ssl INTERFACE kelvo_crypto)

# kelvo_static_dependencies(<target>...): link the targets as above, with
# the linker dropping libraries nothing calls and optimising its hash tables.
# A sanitizer build is for finding faults, not for start-up speed: there the
# archives would only lengthen every link.
function(kelvo_static_dependencies)
  if(KELVO_SANITIZE)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES KELVO_STATIC_DEPENDENCIES ON)
    target_link_options(${target} PRIVATE -Wl,--as-needed -Wl,-O1)
  endforeach()
endfunction()
