# -DTAMSELGP_SANITIZE=ON builds everything with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer; scripts/test --sanitize builds and tests that way in build-sanitize/.
#
# Every finding ends the process with a failure: -fno-sanitize-recover=all makes the undefined-behaviour
# checks fatal (by default they print and go on), and TAMSELGP_SANITIZER_ENVIRONMENT holds the runtime
# options the tests run with (tests/CMakeLists.txt puts them into the test launcher, so the station,
# simulator and CLI processes a test starts inherit them too).
#
# GCC 12 with -fsanitize=vptr miscompiles a call through a member function pointer on a reference member
# inside a lambda, `[this, set] { (model_.*set)(x); }`, into a false stack-buffer-underflow; such calls are
# written std::invoke(set, model_, x), which it compiles correctly. The vptr check stays on: it is the one
# that catches a widget cast to the wrong class.
option(TAMSELGP_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
set(TAMSELGP_SANITIZER_ENVIRONMENT "")
if(TAMSELGP_SANITIZE AND NOT MSVC)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # tests/lsan.supp names the system libraries whose memory is kept until exit (fontconfig's).
  set(TAMSELGP_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:disable_coredump=1"
    "UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()
