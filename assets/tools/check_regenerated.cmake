# Rebuilds generated assets (the pictures, the help font) from their sources into a
# scratch directory and compares the result, file by file and byte by byte, with the
# committed files.
#
# cmake -DPYTHON=python3 -DSCRIPT=.../make_pictures.py -DCOMMITTED=.../assets/pictures
#       -DPATTERNS="*.bmp;*.ico" -DSCRATCH=<empty directory to write into>
#       -P check_regenerated.cmake
foreach(var PYTHON SCRIPT COMMITTED PATTERNS SCRATCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_regenerated: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --out "${SCRATCH}" RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "check_regenerated: ${SCRIPT} failed (${built})")
endif()

set(globs "")
foreach(pattern IN LISTS PATTERNS)
  list(APPEND globs "${COMMITTED}/${pattern}")
endforeach()
file(GLOB committed RELATIVE "${COMMITTED}" ${globs})
file(GLOB rebuilt RELATIVE "${SCRATCH}" "${SCRATCH}/*")
list(SORT committed)
list(SORT rebuilt)
if(NOT committed STREQUAL rebuilt)
  message(FATAL_ERROR "check_regenerated: the sources build [${rebuilt}] "
                      "but the committed files are [${committed}]")
endif()

set(stale "")
foreach(name IN LISTS committed)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${COMMITTED}/${name}" "${SCRATCH}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale "${name}")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "check_regenerated: committed files differ from their sources: "
                      "${stale}; run ${SCRIPT} and commit the result")
endif()
list(LENGTH committed count)
message(STATUS "check_regenerated: all ${count} files match their sources")
