# Build helpers shared by the top-level CMakeLists.txt.

# Sets OUT to the .cpp files directly inside each given folder, or to a placeholder source
# when there are none (a static library needs at least one source). The glob is re-checked
# at build time, so adding a file needs no CMake change.
function(quarrow_glob_sources out)
  set(sources "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  list(SORT sources)
  if(NOT sources)
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(quarrow_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wno-sign-conversion)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O2 and above warns about "literal" + std::string inside libstdc++ itself
    # (a known false positive of -Wrestrict).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(QUARROW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One test executable per folder of ROOT that holds .cpp files: ROOT/<folder> becomes
# test_<folder>. ROOT/common holds helpers compiled into every test executable.
function(quarrow_add_test_folders root)
  file(GLOB common_sources CONFIGURE_DEPENDS "${root}/common/*.cpp")
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true "${root}/*")
  list(SORT entries)

  # The environment of every test (and of test discovery), set in ctest's own process by a
  # script it includes first. Simpler than the ENVIRONMENT test property, whose list value
  # gtest_discover_tests splits into separate properties.
  set(test_env
    "SDL_VIDEODRIVER=dummy"
    "SDL_AUDIODRIVER=dummy"
    "QUARROW_ASSETS_DIR=${PROJECT_SOURCE_DIR}/assets")
  if(QUARROW_SANITIZE)
    list(APPEND test_env
      "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set(env_script "")
  foreach(entry IN LISTS test_env)
    string(FIND "${entry}" "=" equals)
    string(SUBSTRING "${entry}" 0 ${equals} name)
    math(EXPR value_start "${equals} + 1")
    string(SUBSTRING "${entry}" ${value_start} -1 value)
    string(APPEND env_script "set(ENV{${name}} [==[${value}]==])\n")
  endforeach()
  set(env_file "${PROJECT_BINARY_DIR}/quarrow_test_environment.cmake")
  file(WRITE "${env_file}" "${env_script}")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")

  foreach(dir IN LISTS entries)
    if(NOT IS_DIRECTORY "${dir}")
      continue()
    endif()
    get_filename_component(folder "${dir}" NAME)
    if(folder STREQUAL "common")
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(NOT sources)
      continue()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources} ${common_sources})
    target_include_directories(${target} PRIVATE "${root}")
    if(folder STREQUAL "platform")
      target_link_libraries(${target} PRIVATE quarrow_platform quarrow_platform_sdl)
    elseif(folder STREQUAL "app" OR folder STREQUAL "qa")
      target_link_libraries(${target} PRIVATE quarrow_app)
    else()
      target_link_libraries(${target} PRIVATE quarrow_game quarrow_platform quarrow_platform_sdl)
    endif()
    target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest_main)
    quarrow_set_warnings(${target})
    # NO_PRETTY_VALUES: a parameter that gtest cannot print would put its bytes (pointers
    # included) into the test's name, which then changes from build to build.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endforeach()
endfunction()
