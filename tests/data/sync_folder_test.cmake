# The copy of the data set beside the executable (scripts/sync_folder.cmake),
# on a small folder of its own in WORK: after each copy the copied folder holds
# exactly the source's files with the source's bytes, besides the build output
# it is told to keep.
#
#   cmake -DSYNC=<sync_folder.cmake> -DWORK=<scratch folder> -P sync_folder_test.cmake
set(source "${WORK}/source")
set(copy "${WORK}/copy")
file(REMOVE_RECURSE "${WORK}")

function(sync)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DDESTINATION=${copy} -DKEEP=signsim -P ${SYNC}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the copy failed: ${status}")
  endif()
endfunction()

# The copied folder as "folder/" and "file=bytes" entries, against those given.
function(expect_copy step)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${copy}" "${copy}/*")
  set(found "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${copy}/${entry}")
      list(APPEND found "${entry}/")
    else()
      file(READ "${copy}/${entry}" bytes)
      list(APPEND found "${entry}=${bytes}")
    endif()
  endforeach()
  set(expected ${ARGN})
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found "${found}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "${step}: the copy holds\n  ${found}\nbut should hold\n  ${expected}")
  endif()
endfunction()

# A source folder, and a folder with the build's executable and leftovers of
# an earlier copy: a file since removed, and a file where the source has a folder.
file(WRITE "${source}/config.lpx" "2,1")
file(WRITE "${source}/fontok/abc.lpx" "ABC")
file(WRITE "${source}/fontok/old.lpx" "old")
file(WRITE "${source}/teszt/belso/minta.lpx" "1,0")
file(WRITE "${copy}/signsim" "the executable")
file(WRITE "${copy}/removed.lpx" "removed")
file(WRITE "${copy}/teszt" "was a file")
sync()
expect_copy("first copy"
  "config.lpx=2,1" "fontok/" "fontok/abc.lpx=ABC" "fontok/old.lpx=old"
  "teszt/" "teszt/belso/" "teszt/belso/minta.lpx=1,0" "signsim=the executable")

# A file changed to bytes of the same length, one removed, a whole folder
# removed, one added.
file(WRITE "${source}/config.lpx" "1,2")
file(REMOVE "${source}/fontok/old.lpx")
file(REMOVE_RECURSE "${source}/teszt")
file(WRITE "${source}/prog/menetrend.lpx" "1,1,a,b")
sync()
expect_copy("after the changes"
  "config.lpx=1,2" "fontok/" "fontok/abc.lpx=ABC" "prog/" "prog/menetrend.lpx=1,1,a,b"
  "signsim=the executable")
