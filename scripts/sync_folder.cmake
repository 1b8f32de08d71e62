# Makes a folder hold a copy of another, for the bundled data set beside the
# executable: every file of SOURCE is copied to the same place in DESTINATION
# when its bytes differ there, and every file or folder of DESTINATION that
# SOURCE lacks is removed, except the entries named in KEEP (names at the top
# of DESTINATION: the build's own outputs there, such as the executable).
#
#   cmake -DSOURCE=<folder> -DDESTINATION=<folder> [-DKEEP=<name;name>] -P sync_folder.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE OR NOT DESTINATION)
  message(FATAL_ERROR "sync_folder: SOURCE and DESTINATION are both needed")
endif()

get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
get_filename_component(DESTINATION "${DESTINATION}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "sync_folder: no folder ${SOURCE}")
endif()
file(MAKE_DIRECTORY "${DESTINATION}")

# Folders and files of each side, relative to it; links are entries of their
# own, not followed.
file(GLOB_RECURSE source_entries LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
file(GLOB_RECURSE destination_entries LIST_DIRECTORIES true RELATIVE "${DESTINATION}" "${DESTINATION}/*")

set(source_folders "")
set(source_files "")
foreach(entry IN LISTS source_entries)
  if(IS_DIRECTORY "${SOURCE}/${entry}" AND NOT IS_SYMLINK "${SOURCE}/${entry}")
    list(APPEND source_folders "${entry}")
  else()
    list(APPEND source_files "${entry}")
  endif()
endforeach()

# Away with what the source lacks, and with a file where the source has a
# folder or the other way round. A folder goes with everything in it, so what
# lies below a removed folder is skipped.
list(SORT destination_entries)
set(removed "")
foreach(entry IN LISTS destination_entries)
  string(REGEX REPLACE "/.*" "" top "${entry}")
  if(top IN_LIST KEEP)
    continue()
  endif()
  set(below_removed FALSE)
  foreach(folder IN LISTS removed)
    string(FIND "${entry}" "${folder}/" at)
    if(at EQUAL 0)
      set(below_removed TRUE)
      break()
    endif()
  endforeach()
  if(below_removed)
    continue()
  endif()
  set(path "${DESTINATION}/${entry}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    set(wanted_here source_folders)
  else()
    set(wanted_here source_files)
  endif()
  if(NOT entry IN_LIST ${wanted_here})
    file(REMOVE_RECURSE "${path}")
    list(APPEND removed "${entry}")
  endif()
endforeach()

foreach(folder IN LISTS source_folders)
  file(MAKE_DIRECTORY "${DESTINATION}/${folder}")
endforeach()
# configure_file with COPYONLY writes a file only when its bytes differ, so an
# unchanged file keeps its time.
foreach(entry IN LISTS source_files)
  configure_file("${SOURCE}/${entry}" "${DESTINATION}/${entry}" COPYONLY)
endforeach()
