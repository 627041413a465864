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

# The codes of the tokens declared with a quoted alias: the trace prints
# those names in their quotes (ParserTrace.cpp).
file(READ ${CMAKE_CURRENT_LIST_DIR}/SQLGrammar.yy kelvo_grammar_text)
string(REGEX MATCHALL "\n%token [A-Za-z_][A-Za-z_0-9]* [0-9]+ \"" kelvo_aliased "${kelvo_grammar_text}")
set(kelvo_aliased_codes "")
foreach(declaration IN LISTS kelvo_aliased)
  string(REGEX MATCH "[0-9]+" code "${declaration}")
  string(APPEND kelvo_aliased_codes "${code},\n")
endforeach()
file(CONFIGURE OUTPUT ${kelvo_grammar_out}/AliasedTokenCodes.inc CONTENT "${kelvo_aliased_codes}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/SQLGrammar.yy)

file(GLOB kelvo_grammar_helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set(KELVO_SQL_GRAMMAR_SOURCES ${BISON_KelvoSQLGrammar_OUTPUT_SOURCE} ${kelvo_grammar_helpers})

# The generated driver is not ours to keep warning-free.
set_source_files_properties(${BISON_KelvoSQLGrammar_OUTPUT_SOURCE}
  PROPERTIES COMPILE_OPTIONS "-Wno-error")
