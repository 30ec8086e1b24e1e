# Puts a copy of the sample user file in the scratch folder that the
# editor is tried in. Without FRESH only when the folder holds none, so
# that the edits of one run are there at the next; with FRESH the folder
# is emptied first (a fresh copy, and none of a last run's leftovers).
# Usage: cmake -DSAMPLE=FILE -DSCRATCH=FOLDER [-DFRESH=ON] -P scratch_sample.cmake
set(copy ${SCRATCH}/QUIZMAR.USR)
if(FRESH)
  file(REMOVE_RECURSE ${SCRATCH})
elseif(EXISTS ${copy})
  message("Keeping ${copy} as the last run left it")
  return()
endif()
file(MAKE_DIRECTORY ${SCRATCH})
file(COPY_FILE ${SAMPLE} ${copy})
message("A fresh copy of the sample: ${copy}")
