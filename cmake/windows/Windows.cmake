# The build's side of the Windows cross-build (cmake/windows/toolchain.cmake):
# the hardening a PE executable takes, the header-only libraries through a
# folder of their own, and GoogleTest built for the target. The top-level
# CMakeLists.txt includes it in place of cmake/Hardening.cmake and terminfo.

# The stack protector and fortified calls, as on Unix; mingw-w64 puts both in
# libssp, which the driver links statically when it sees the flag at the link
# too. ASLR with high entropy and DEP are binutils' defaults for PE (and
# Windows has no PIE or RELRO to ask for).
add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

# The cross build's own prefix: the toolchain's find root names it.
set(chvox_staging ${CMAKE_BINARY_DIR}/staging)

# toml++ and nlohmann-json are header-only and the same for every target, but
# /usr/include cannot be on the cross compiler's path (its C library headers
# would shadow mingw's, and Debian's nlohmann config adds -isystem /usr/include):
# a folder holding only links to the two, and targets named as their packages'.
file(MAKE_DIRECTORY ${chvox_staging}/include)
foreach(library toml++ nlohmann)
  if(NOT EXISTS ${chvox_staging}/include/${library})
    file(CREATE_LINK /usr/include/${library} ${chvox_staging}/include/${library} SYMBOLIC)
  endif()
endforeach()
foreach(target nlohmann_json::nlohmann_json tomlplusplus::tomlplusplus)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${chvox_staging}/include)
endforeach()

# GoogleTest has no mingw package: its sources, built with this toolchain and
# installed into the staging folder once per build tree, where find_package
# finds it.
if(CHVOX_TESTS AND NOT EXISTS ${chvox_staging}/lib/cmake/GTest/GTestConfig.cmake)
  set(googletest_build ${CMAKE_BINARY_DIR}/googletest)
  message(STATUS "Building GoogleTest for ${CMAKE_SYSTEM_NAME} from /usr/src/googletest in ${googletest_build}")
  set(googletest_arguments -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${chvox_staging})
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND googletest_arguments -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  # CMAKE_BUILD_PARALLEL_LEVEL, when set, is the build's parallelism.
  set(googletest_parallel "")
  if(NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    set(googletest_parallel --parallel ${cores})
  endif()
  foreach(step configure build)
    if(step STREQUAL configure)
      set(command -S /usr/src/googletest -B ${googletest_build}
                  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/toolchain.cmake ${googletest_arguments})
    else()
      set(command --build ${googletest_build} --target install ${googletest_parallel})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} ${command} RESULT_VARIABLE status
                    OUTPUT_FILE ${googletest_build}-${step}.log ERROR_FILE ${googletest_build}-${step}.log)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "GoogleTest's ${step} failed (${status}): ${googletest_build}-${step}.log")
    endif()
  endforeach()
endif()
