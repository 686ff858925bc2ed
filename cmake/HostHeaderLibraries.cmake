# A cross build (Windows with mingw-w64) has no sysroot packages of the header-only libraries the station
# uses, and the host's CMake packages would put the host's /usr/include, with its C library headers, on the
# cross compiler's path. Instead each library's own header folder is linked into a folder of the build tree
# that holds nothing else, and an interface target of the usual name points there.
function(tamselgp_host_header_library target header_folder probe)
  if(TARGET ${target})
    return()
  endif()
  find_path(_tamselgp_host_root ${header_folder}/${probe} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT _tamselgp_host_root)
    message(FATAL_ERROR "${target}: ${header_folder}/${probe} not found in the host's /usr/include")
  endif()
  set(root "${CMAKE_BINARY_DIR}/host-headers/${header_folder}")
  if(NOT EXISTS "${root}/${header_folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${_tamselgp_host_root}/${header_folder}" "${root}/${header_folder}" SYMBOLIC)
  endif()
  unset(_tamselgp_host_root CACHE)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # The include folder of an imported target is a system one: no warnings from its headers.
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${root}")
endfunction()
