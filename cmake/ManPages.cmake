# Manual pages for the installed programs, made at build time by help2man from each program's own
# --help and --version (docs/packaging.md): build/man/PROGRAM.1.gz, compressed with `gzip -9n` as Debian
# wants them, installed to share/man/man1. Without help2man (Debian `help2man`) the build and the package
# go on without them. A cross build cannot run its programs, and Windows has no manual pages.
#   tamselgp_man_pages(PROGRAM "WHAT IT IS" ...): one pair per program target that exists.
function(tamselgp_man_pages)
  if(WIN32 OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  find_program(TAMSELGP_HELP2MAN help2man)
  find_program(TAMSELGP_GZIP gzip)
  if(NOT TAMSELGP_HELP2MAN OR NOT TAMSELGP_GZIP)
    message(STATUS "help2man (Debian help2man) or gzip not found: no manual pages; the package goes without them")
    return()
  endif()
  set(see_also ${CMAKE_SOURCE_DIR}/packaging/see-also.h2m)
  set(pages "")
  while(ARGN)
    list(POP_FRONT ARGN program what)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    # tamselgp answers --help and --version before Qt starts; the offscreen platform keeps a missing
    # display from mattering should that ever change.
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${TAMSELGP_HELP2MAN} --no-info --section=1 --name=${what}
              --include=${see_also} --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${TAMSELGP_GZIP} -9nf ${page}
      DEPENDS ${program} ${see_also}
      COMMENT "Manual page ${program}.1 from ${program} --help"
      VERBATIM)
    list(APPEND pages ${page}.gz)
  endwhile()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
  add_custom_target(tamselgp_man_pages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
