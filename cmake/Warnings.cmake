# drenvik_warnings(<target>): the project's warning set, as errors when DRENVIK_WERROR is on.
function(drenvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(DRENVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
