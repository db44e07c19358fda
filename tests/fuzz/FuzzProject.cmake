# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, from the sources they exercise (no project libraries).
cmake_minimum_required(VERSION 3.25)
project(RagdollFuzz LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
set(S ${RG_SOURCE_DIR})
set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# fuzz_target(NAME SOURCES ... LIBS ...)
function(fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${S}/src)
  target_compile_options(${name} PRIVATE ${flags} -g -O1)
  target_link_options(${name} PRIVATE ${flags})
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json ${ARG_LIBS})
endfunction()

fuzz_target(remote_settings_fuzz SOURCES
  ${S}/tests/fuzz/RemoteSettingsFuzz.cpp
  ${S}/src/ads/RemoteValuesParser.cpp
  ${S}/src/platform/sdk/RemoteSettingsResponse.cpp)

fuzz_target(settings_file_fuzz SOURCES
  ${S}/tests/fuzz/SettingsFileFuzz.cpp
  ${S}/src/ads/SettingsFile.cpp
  ${S}/src/ads/RemoteValuesParser.cpp)

fuzz_target(touch_script_fuzz SOURCES
  ${S}/tests/fuzz/TouchScriptFuzz.cpp
  ${S}/src/platform/input/TouchScript.cpp
  ${S}/src/platform/engine/TextFile.cpp)

fuzz_target(replay_fuzz SOURCES
  ${S}/tests/fuzz/ReplayFuzz.cpp
  ${S}/src/platform/video/ReplayFile.cpp)

fuzz_target(json_reader_fuzz SOURCES
  ${S}/tests/fuzz/JsonReaderFuzz.cpp
  ${S}/src/platform/engine/JsonReader.cpp)

# The scene loader needs the engine it builds into, and the skeleton loader the
# engine's asset service: every engine source.
file(GLOB engine_srcs ${S}/src/platform/engine/*.cpp)
set_property(SOURCE ${S}/src/platform/engine/AssetService.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             RG_SOURCE_ASSETS="${S}/assets")

fuzz_target(skeleton_fuzz SOURCES
  ${S}/tests/fuzz/SkeletonFuzz.cpp
  ${S}/src/platform/puppet/SkeletonLoader.cpp
  ${engine_srcs}
  LIBS SQLite::SQLite3 Threads::Threads)

fuzz_target(scene_data_fuzz SOURCES ${S}/tests/fuzz/SceneDataFuzz.cpp ${engine_srcs}
  LIBS SQLite::SQLite3 Threads::Threads)
