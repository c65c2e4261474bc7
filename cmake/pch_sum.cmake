# Writes OUT: a checksum of what a precompiled header holds (the text of its
# headers once preprocessed, and the flags), which names no folder. ccache
# hashes it in place of the precompiled header itself (CCACHE_PCH_EXTSUM), whose
# bytes carry the build folder's path, so that another checkout's build reuses
# what this one compiled.
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(
  COMMAND ${COMPILER} ${flags} -w -x c++-header -E -P ${HEADER}
  OUTPUT_VARIABLE text
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "preprocessing ${HEADER} failed")
endif()
string(SHA256 sum "${FLAGS}\n${text}")
file(WRITE ${OUT} "${sum}\n")
