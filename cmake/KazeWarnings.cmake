# Warnings for the project's own targets only; dependencies come in through -isystem.
function(kaze_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Wimplicit-fallthrough)
  if(KAZE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
