# The project's version, from project(VERSION) only, as a generated header the programs print with
# --version: the target tamselgp_version puts "tamselgp_version.h" on the include path.
configure_file(${CMAKE_CURRENT_LIST_DIR}/tamselgp_version.h.in ${CMAKE_BINARY_DIR}/generated/tamselgp_version.h
  @ONLY)
add_library(tamselgp_version INTERFACE)
target_include_directories(tamselgp_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
