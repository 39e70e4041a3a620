# cmake -DPROGRAM=<program> -P LoadsNoGraphics.cmake: fails when the program loads a GL, EGL,
# SDL or OpenAL library.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "lib(GL|EGL|SDL|openal)[^ \t\n]*" graphics "${loaded}")
if(graphics)
  message(FATAL_ERROR "${PROGRAM} loads ${graphics}")
endif()
message(STATUS "${PROGRAM} loads no GL, EGL, SDL or OpenAL library")
