# -DTAMSELGP_FUZZ=ON builds the libFuzzer targets of tests/fuzz/ and nothing but the plain libraries they
# link; scripts/fuzz configures it in build-fuzz/ with clang and runs them (docs/fuzzing.md).
#
# libFuzzer and its coverage instrumentation come with clang only. The libraries are instrumented with
# fuzzer-no-link (coverage without libFuzzer's main); only the targets link the fuzzer itself. Both carry
# AddressSanitizer and UndefinedBehaviorSanitizer, and every undefined-behaviour finding is fatal, so that
# libFuzzer keeps the input that caused it.
option(TAMSELGP_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only, no Qt)" OFF)
if(TAMSELGP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAMSELGP_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++, "
                        "not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(TAMSELGP_SANITIZE)
    message(FATAL_ERROR "TAMSELGP_FUZZ brings its own sanitizers: leave TAMSELGP_SANITIZE off")
  endif()
  if(TAMSELGP_BUILD_UI)
    message(FATAL_ERROR "TAMSELGP_FUZZ builds the plain libraries only: configure with -DTAMSELGP_BUILD_UI=OFF")
  endif()
  set(TAMSELGP_FUZZ_SANITIZERS address,undefined)
  add_compile_options(-fsanitize=fuzzer-no-link,${TAMSELGP_FUZZ_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TAMSELGP_FUZZ_SANITIZERS})
endif()
