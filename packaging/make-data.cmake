# SPDX-License-Identifier: GPL-3.0-or-later
# Fills Data/ for the build: runs the asset generator, or copies an earlier build's Data/ when
# that one was made from the very same generator sources (the generator is deterministic, so
# its output is then the same bytes). The stamp Data/.complete holds the sources' fingerprint.
#   cmake -DGENERATOR=<assetgen> -DSOURCE_DIR=<tools/assetgen> -DOUT=<Data> [-DSEED=<Data>] -P make-data.cmake
file(GLOB sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT sources)
set(listing "")
foreach(name ${sources})
  file(SHA256 "${SOURCE_DIR}/${name}" sum)
  string(APPEND listing "${sum}  ${name}\n")
endforeach()
string(SHA256 fingerprint "${listing}")

set(seed_fingerprint "")
if(SEED AND EXISTS "${SEED}/.complete")
  file(READ "${SEED}/.complete" seed_fingerprint)
  string(STRIP "${seed_fingerprint}" seed_fingerprint)
endif()
file(REMOVE_RECURSE "${OUT}")
if(SEED AND seed_fingerprint STREQUAL fingerprint)
  message(STATUS "Reusing ${SEED}: made from the same generator sources")
  file(COPY "${SEED}/" DESTINATION "${OUT}" PATTERN ".complete" EXCLUDE)
else()
  if(SEED)
    message(STATUS "Not reusing ${SEED}: not made from these generator sources; generating")
  endif()
  execute_process(COMMAND "${GENERATOR}" "${OUT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The asset generator failed (${status})")
  endif()
endif()
file(WRITE "${OUT}/.complete" "${fingerprint}\n")
