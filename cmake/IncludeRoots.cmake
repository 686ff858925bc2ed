# Each library sees only its own headers and those of the libraries it links, so an include that runs up
# the layers fails to compile. A library's folder is reached through an include root of its own: a folder
# in the build tree that holds nothing but a link named after it ("link/frame_codec.h" finds
# <build>/include-roots/link/link/frame_codec.h).
function(tamselgp_include_root target folder)
  get_filename_component(name "${folder}" NAME)
  set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
  if(NOT EXISTS "${root}/${name}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${folder}" "${root}/${name}" RESULT failed SYMBOLIC)
    if(failed)
      # No symbolic links on this system: the parent folder serves, and scripts/check-layers still checks.
      get_filename_component(root "${folder}" DIRECTORY)
    endif()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
