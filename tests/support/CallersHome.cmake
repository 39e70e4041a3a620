# The home and XDG folders CTest hands the tests as the caller's (tests/CMakeLists.txt).
#   cmake -DFOLDER=<folder> -DMAKE=ON -P CallersHome.cmake   makes them, empty
#   cmake -DFOLDER=<folder> -P CallersHome.cmake             fails when anything is in them
if(MAKE)
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER}/data ${FOLDER}/cache ${FOLDER}/config)
  return()
endif()
file(GLOB_RECURSE written LIST_DIRECTORIES false RELATIVE ${FOLDER} ${FOLDER}/*)
if(written)
  list(JOIN written "\n  " listed)
  message(FATAL_ERROR "tests wrote into the caller's home ${FOLDER}:\n  ${listed}")
endif()
message(STATUS "nothing was written into the caller's home ${FOLDER}")
