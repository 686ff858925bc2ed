# The files a Windows program of ours needs beside its .exe, and how the runtime is linked (docs/windows.md).
#
# Without Qt (TAMSELGP_BUILD_UI=OFF) every program links the mingw runtime (libgcc, libstdc++, winpthread)
# statically and needs nothing beside it. With Qt, the Qt DLLs already need mingw's shared runtime, so our
# programs link the same shared runtime: one C++ runtime, one heap and one thread library in the process.
# The Qt DLLs, the platform plugin, the style and the runtime DLLs are then copied into the build's bin/
# (the programs) and tests/ (the test programs), so both run in place, and installed beside the programs
# for the zip (cmake/Packaging.cmake).
#
# Included from the top CMakeLists.txt before any target: the link option applies to every program, and
# Qt's imported targets found here are seen by every folder.
if(NOT WIN32 OR NOT MINGW)
  return()
endif()
if(NOT TAMSELGP_BUILD_UI)
  add_link_options(-static)
  return()
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets SerialPort)

# mingw's runtime DLLs, found where the compiler itself looks for them (Debian's mingw-w64 keeps them among
# its libraries), or else beside the compiler (a MinGW on Windows, such as the Qt installer's, keeps them in
# its bin folder).
set(tamselgp_windows_runtime_dlls "")
get_filename_component(compiler_folder "${CMAKE_CXX_COMPILER}" DIRECTORY)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if((NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}") AND EXISTS "${compiler_folder}/${dll}")
    set(found "${compiler_folder}/${dll}")
  endif()
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is; the Qt DLLs need it beside the programs")
  endif()
  file(REAL_PATH "${found}" found)
  list(APPEND tamselgp_windows_runtime_dlls "${found}")
endforeach()

# The Qt files, by their imported targets: a user's own Qt (the Qt installer's MinGW kit, MSYS2) is found
# the same way as the one cross-built for Debian. The folder is where Qt looks for each plugin beside the
# program.
set(tamselgp_windows_runtime_files
  "$<TARGET_FILE:Qt6::Core>" .
  "$<TARGET_FILE:Qt6::Gui>" .
  "$<TARGET_FILE:Qt6::Widgets>" .
  "$<TARGET_FILE:Qt6::SerialPort>" .
  "$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>" platforms
  "$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>" styles)
foreach(dll IN LISTS tamselgp_windows_runtime_dlls)
  list(APPEND tamselgp_windows_runtime_files "${dll}" .)
endforeach()

# tamselgp_windows_runtime_install(DESTINATION): installs the files beside programs installed to DESTINATION.
# A stripping install (cpack with CPACK_STRIP_FILES, `cmake --install --strip`) strips them as it strips our
# programs: the runtime DLLs come with their debugging sections (libstdc++-6.dll 23 MB, 2 MB stripped).
function(tamselgp_windows_runtime_install destination)
  set(files ${tamselgp_windows_runtime_files})
  while(files)
    list(POP_FRONT files file folder)
    install(FILES "${file}" DESTINATION "${destination}/${folder}")
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${folder}/$<PATH:GET_FILENAME,${file}>")
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  endwhile()
endfunction()

# The copies in the build tree: beside the programs and beside the test programs.
set(commands "")
foreach(dir ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/tests)
  set(files ${tamselgp_windows_runtime_files})
  while(files)
    list(POP_FRONT files file folder)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}/${folder}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${dir}/${folder}")
  endwhile()
endforeach()
add_custom_target(tamselgp_windows_runtime ALL ${commands}
  COMMENT "The Qt and runtime DLLs beside the programs and the test programs"
  VERBATIM)
