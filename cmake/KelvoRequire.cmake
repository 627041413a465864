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
