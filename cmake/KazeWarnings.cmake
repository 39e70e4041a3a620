# Warnings for the project's own targets only; dependencies come in through -isystem.
function(kaze_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Wimplicit-fallthrough)
  # GCC takes the files a unity batch includes for headers, and a test's class derived from a
  # fixture in the test file's anonymous namespace for a header's class that could be defined
  # in two places: in a batch of source files it is not.
  if(KAZE_UNITY)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  endif()
  if(KAZE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
