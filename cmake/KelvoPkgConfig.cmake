# kelvo_pkg_config(<target> <description> <template> [COMPONENT <name>]): writes <target>.pc
# from the template and installs it beside the library. The prefix is found
# from the file's own place, so `cmake --install --prefix` anywhere works.
include(GNUInstallDirs)
function(kelvo_pkg_config target description template)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT Unspecified)
  endif()
  file(RELATIVE_PATH KELVO_PC_PREFIX_FROM_PCDIR
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" KELVO_PC_PREFIX_FROM_PCDIR "${KELVO_PC_PREFIX_FROM_PCDIR}")
  set(KELVO_PC_NAME ${target})
  set(KELVO_PC_DESCRIPTION ${description})
  configure_file(${template} ${CMAKE_CURRENT_BINARY_DIR}/${target}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT ${ARG_COMPONENT})
endfunction()
