# Rebuilds the pictures from their sources into a scratch directory and compares the
# result, file by file and byte by byte, with the committed pictures.
#
# cmake -DPYTHON=python3 -DSCRIPT=.../make_pictures.py -DPICTURES=.../assets/pictures
#       -DSCRATCH=<empty directory to write into> -P check_pictures.cmake
foreach(var PYTHON SCRIPT PICTURES SCRATCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_pictures: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --out "${SCRATCH}" RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "check_pictures: ${SCRIPT} failed (${built})")
endif()

file(GLOB committed RELATIVE "${PICTURES}" "${PICTURES}/*.bmp" "${PICTURES}/*.ico")
file(GLOB rebuilt RELATIVE "${SCRATCH}" "${SCRATCH}/*")
list(SORT committed)
list(SORT rebuilt)
if(NOT committed STREQUAL rebuilt)
  message(FATAL_ERROR "check_pictures: the sources build [${rebuilt}] "
                      "but the committed pictures are [${committed}]")
endif()

set(stale "")
foreach(name IN LISTS committed)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${PICTURES}/${name}" "${SCRATCH}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale "${name}")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "check_pictures: committed pictures differ from their sources: "
                      "${stale}; run assets/tools/make_pictures.py and commit the result")
endif()
list(LENGTH committed count)
message(STATUS "check_pictures: all ${count} pictures match their sources")
