# Helpers shared by every folder.
#
# rg_library(NAME DIR DEPS ... INCLUDES ...) builds one shared library from every .cpp in DIR.
# Shared, because components register their types from static initialisers in
# their own .cpp: a shared library runs them all when it is loaded.
function(rg_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;INCLUDES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} SHARED ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_INCLUDES)
      target_include_directories(${name} SYSTEM PUBLIC ${ARG_INCLUDES})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    if(ARG_INCLUDES)
      target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
    endif()
  endif()
endfunction()

# Links project libraries into TARGET, keeping each one even when no symbol of
# it is referenced directly (its registrations must run).
function(rg_link_whole target)
  target_link_options(${target} PRIVATE -Wl,--no-as-needed)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# rg_test(NAME SOURCES ... LIBS ...) builds one GoogleTest executable and registers its cases.
function(rg_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  rg_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE rg_testsupport GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "RG_ASSETS=${PROJECT_SOURCE_DIR}/assets" TIMEOUT 300)
endfunction()
