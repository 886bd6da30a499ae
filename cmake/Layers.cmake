# drenvik_check_layers(): the core links nothing but the standard library; of the shared
# libraries, hardening stands on nothing of the project and window on the core alone, on no
# toolkit; the faces, the Qt window, the Win32 window, the page and the command-line companion,
# stand on them but never on each other.
# A link that breaks this fails the configure step rather than growing unnoticed.

# The whole target a link item names, aliases resolved, or nothing when it is no target (a system
# library, a flag, or an imported target this folder cannot see).
function(_drenvik_target item out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET "${item}")
    return()
  endif()
  get_target_property(aliased "${item}" ALIASED_TARGET)
  if(aliased)
    set(item "${aliased}")
  endif()
  set(${out} "${item}" PARENT_SCOPE)
endfunction()

# The names inside a link item: the item itself, or each word of a generator expression, so that
# a condition can never hide a link.
function(_drenvik_names item out)
  if(NOT item MATCHES "\\$<")
    set(${out} "${item}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "::" "@NS@" item "${item}")
  string(REGEX MATCHALL "[A-Za-z0-9_.+@-]+" names "${item}")
  list(TRANSFORM names REPLACE "@NS@" "::")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The link items of <target>, as written.
function(_drenvik_links target out)
  set(items "")
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${target} ${property})
    if(links)
      list(APPEND items ${links})
    endif()
  endforeach()
  # A link made from another folder is bracketed by markers of that folder (::@...).
  list(FILTER items EXCLUDE REGEX "^::@")
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# The targets <target> reaches through its links, direct or not.
function(_drenvik_reached target out)
  set(reached "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    _drenvik_links(${current} links)
    foreach(link IN LISTS links)
      _drenvik_names("${link}" names)
      foreach(candidate IN LISTS names)
        _drenvik_target("${candidate}" name)
        if(name AND NOT name IN_LIST reached)
          list(APPEND reached ${name})
          list(APPEND pending ${name})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

function(_drenvik_forbid target why)
  if(NOT TARGET ${target})
    return()
  endif()
  _drenvik_reached(${target} reached)
  foreach(forbidden IN LISTS ARGN)
    if(forbidden IN_LIST reached)
      message(FATAL_ERROR "${target} must not link ${forbidden}: ${why}")
    endif()
  endforeach()
endfunction()

# <target> links nothing but the project's own <allowed> targets: no system or toolkit library,
# named, by path or as a flag.
function(_drenvik_only target why)
  if(NOT TARGET ${target})
    return()
  endif()
  _drenvik_links(${target} links)
  get_target_property(options ${target} LINK_OPTIONS)
  get_target_property(interface_options ${target} INTERFACE_LINK_OPTIONS)
  foreach(option IN LISTS options interface_options)
    if(option MATCHES "(^|[ ,])-l")
      list(APPEND links "${option}")
    endif()
  endforeach()
  foreach(link IN LISTS links)
    _drenvik_names("${link}" names)
    foreach(candidate IN LISTS names)
      _drenvik_target("${candidate}" name)
      if(name AND name IN_LIST ARGN)
        continue()
      endif()
      # The upper-case words of a generator expression (LINK_ONLY, CONFIG) name no library.
      if(NOT name AND NOT candidate STREQUAL link AND candidate MATCHES "^[A-Z_]+$")
        continue()
      endif()
      message(FATAL_ERROR "${target} must not link ${link}: ${why}")
    endforeach()
  endforeach()
endfunction()

function(drenvik_check_layers)
  set(faces "the faces stand on the core and the shared libraries only")
  _drenvik_only(drenvik_cipher "the core keeps to the standard library")
  _drenvik_forbid(drenvik_hardening "the start-up protection stands on nothing of the project"
                  drenvik_cipher drenvik_window drenvik_cli drenvik_ui drenvik_win32)
  _drenvik_only(drenvik_window "the windows' shared rules stand on the core alone, on no toolkit"
                drenvik_cipher)
  _drenvik_forbid(drenvik_cli "${faces}" drenvik_ui drenvik_win32 drenvik_web)
  _drenvik_forbid(drenvik-cli "${faces}" drenvik_ui drenvik_win32 drenvik_web)
  _drenvik_forbid(drenvik_ui "${faces}" drenvik_cli drenvik_win32 drenvik_web)
  _drenvik_forbid(drenvik_win32 "${faces}" drenvik_cli drenvik_ui drenvik_web)
  # The page's module and the page: drenvik_module in the WebAssembly build.
  _drenvik_forbid(drenvik_web "${faces}" drenvik_cli drenvik_ui drenvik_win32 drenvik_hardening)
  _drenvik_forbid(drenvik_module "${faces}" drenvik_cli drenvik_ui drenvik_win32)
  # The window program: drenvik_ui under Linux, drenvik_win32 under Windows.
  _drenvik_forbid(drenvik "${faces}" drenvik_cli drenvik_web)
endfunction()
