# -DTAMSELGP_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer.
option(TAMSELGP_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(TAMSELGP_SANITIZE AND NOT MSVC)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
