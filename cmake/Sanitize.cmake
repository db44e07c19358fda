# RG_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC or clang). Any report ends the process with an
# error, so a test that trips one fails. Use its own build folder
# (tools/test-sanitized does).
option(RG_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(RG_SANITIZE)
  set(RG_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${RG_SANITIZE_FLAGS})
  add_link_options(${RG_SANITIZE_FLAGS})
  # GCC's flow analysis under AddressSanitizer reports members of the standard
  # library's own std::regex states as maybe uninitialised; the normal build,
  # where the same code is analysed without the instrumentation, stays clean.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# Tests that open a real window drive the system's X and GL driver libraries,
# which keep some allocations until exit and are unloaded before the leak check
# runs, so what it reports names no frame of this project. Those tests run with
# every other check but without the leak check: RG_WINDOW_TEST_ENVIRONMENT is
# the environment they add.
set(RG_WINDOW_TEST_ENVIRONMENT "")
if(RG_SANITIZE)
  set(RG_WINDOW_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1")
endif()
