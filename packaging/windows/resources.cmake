# drenvik_windows_resources(<target> DESCRIPTION <text> ORIGINAL_NAME <file.exe>)
function(drenvik_windows_resources target)
endfunction()
