# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, from the sources they exercise (no project libraries).
cmake_minimum_required(VERSION 3.25)
project(RagdollFuzz LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(nlohmann_json 3 REQUIRED)
set(S ${RG_SOURCE_DIR})
set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_executable(remote_settings_fuzz
  ${S}/tests/fuzz/RemoteSettingsFuzz.cpp
  ${S}/src/ads/RemoteValuesParser.cpp
  ${S}/src/platform/sdk/RemoteSettingsResponse.cpp)
target_include_directories(remote_settings_fuzz PRIVATE ${S}/src)
target_compile_options(remote_settings_fuzz PRIVATE ${flags} -g -O1)
target_link_options(remote_settings_fuzz PRIVATE ${flags})
target_link_libraries(remote_settings_fuzz PRIVATE nlohmann_json::nlohmann_json)
