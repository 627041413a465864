# kelvo_require(<debian-package> <what> <condition>...)
# Stops configuration unless the condition holds (as if() reads it), naming
# the Debian package that brings what is missing: a fresh machine then fails
# here with the fix in hand, not deep in a compile or link.
function(kelvo_require package what)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
      "(apt-get install ${package}; bash scripts/setup-deps.sh installs every package the build needs)")
  endif()
endfunction()

# kelvo_require_pieces(<path>...)
# Stops configuration when a piece of the source tree is missing, naming
# each one (paths from the top of the tree): no subsystem is optional.
function(kelvo_require_pieces)
  set(missing "")
  foreach(piece IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${piece})
      list(APPEND missing ${piece})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "missing from the source tree: ${missing}. Every subsystem is part of the build.")
  endif()
endfunction()
