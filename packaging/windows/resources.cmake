# drenvik_windows_resources(<target> [DESCRIPTION <text>] [ORIGINAL_NAME <name.exe>])
# Links into an exe what Windows reads from it: the version (Properties, Task Manager's name for
# the process, which is DESCRIPTION, "Drenvik" unless given), the manifest (common controls 6,
# per-monitor DPI awareness, no elevation) and the 32 x 32 icon in 16 colours as icon 1, which
# the window loads for itself and Explorer shows for the file.

enable_language(RC)
set(_drenvik_windows_dir ${CMAKE_CURRENT_LIST_DIR})

# The icon is made from the one the Linux desktop shows, when configuring, so the two never
# differ; icotool stores a 4-bit image with its transparency mask.
find_program(DRENVIK_ICOTOOL icotool REQUIRED)
set(_drenvik_icon_png ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/32x32/apps/${DRENVIK_APP_ID}.png)
set(DRENVIK_WINDOWS_ICON ${PROJECT_BINARY_DIR}/packaging/windows/drenvik.ico)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging/windows)
execute_process(COMMAND ${DRENVIK_ICOTOOL} --create --bit-depth=4 --output=${DRENVIK_WINDOWS_ICON}
                        ${_drenvik_icon_png} COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_drenvik_icon_png})

# The copyright line of the version comes from LICENSE, as the Debian package's does.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _drenvik_license)
string(REGEX MATCH "Copyright \\(c\\) [0-9]+ ([^\n]+)" DRENVIK_WINDOWS_COPYRIGHT "${_drenvik_license}")
set(DRENVIK_WINDOWS_AUTHOR "${CMAKE_MATCH_1}")

function(drenvik_windows_resources target)
  # A second set would clash with the first at the link; whoever calls first decides.
  get_target_property(done ${target} DRENVIK_WINDOWS_RESOURCES)
  if(done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES DRENVIK_WINDOWS_RESOURCES ON)
  cmake_parse_arguments(R "" "DESCRIPTION;ORIGINAL_NAME" "" ${ARGN})
  if(NOT R_DESCRIPTION)
    set(R_DESCRIPTION "${PROJECT_NAME}")
  endif()
  get_target_property(stem ${target} OUTPUT_NAME)
  if(NOT stem)
    set(stem ${target})
  endif()
  if(NOT R_ORIGINAL_NAME)
    set(R_ORIGINAL_NAME ${stem}${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  # The resource compiler wants four numbers, the strings what people read.
  set(DESCRIPTION "${R_DESCRIPTION}")
  set(ORIGINAL_NAME "${R_ORIGINAL_NAME}")
  set(INTERNAL_NAME "${stem}")
  set(FILE_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
  set(PRODUCT_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ARCHITECTURE amd64)
  else()
    set(ARCHITECTURE x86)
  endif()
  get_target_property(target_dir ${target} BINARY_DIR)
  set(out ${target_dir}/${target}_resources)
  set(MANIFEST ${out}/${stem}.manifest)
  configure_file(${_drenvik_windows_dir}/drenvik.manifest.in ${MANIFEST} @ONLY)
  configure_file(${_drenvik_windows_dir}/resources.rc.in ${out}/resources.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/resources.rc)
  set_source_files_properties(${out}/resources.rc TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${MANIFEST};${DRENVIK_WINDOWS_ICON}")
endfunction()
