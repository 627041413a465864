# Generates the SQL parser from SQLGrammar.yy at build time. Included by
# src/SQL/CMakeLists.txt, which builds KELVO_SQL_GRAMMAR_SOURCES into kelvo_sql
# and adds KELVO_SQL_GRAMMAR_INCLUDE_DIRS to its include path. Users include
# the generated header as "SQL/grammar/SQLGrammar.h".
find_package(BISON 3.8 REQUIRED)

set(KELVO_SQL_GRAMMAR_INCLUDE_DIRS ${PROJECT_BINARY_DIR}/generated)
set(kelvo_grammar_out ${PROJECT_BINARY_DIR}/generated/SQL/grammar)
file(MAKE_DIRECTORY ${kelvo_grammar_out})

# -Werror: a conflict beyond the two the grammar expects fails the build.
BISON_TARGET(KelvoSQLGrammar
  ${CMAKE_CURRENT_LIST_DIR}/SQLGrammar.yy
  ${kelvo_grammar_out}/SQLGrammar.cpp
  DEFINES_FILE ${kelvo_grammar_out}/SQLGrammar.h
  COMPILE_FLAGS "-Wall -Werror")

file(GLOB kelvo_grammar_helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set(KELVO_SQL_GRAMMAR_SOURCES ${BISON_KelvoSQLGrammar_OUTPUT_SOURCE} ${kelvo_grammar_helpers})

# The generated driver is not ours to keep warning-free.
set_source_files_properties(${BISON_KelvoSQLGrammar_OUTPUT_SOURCE}
  PROPERTIES COMPILE_OPTIONS "-Wno-error")
