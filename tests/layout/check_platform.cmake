# The platform's calls stay in the platform's files: a file of a platform-free
# folder includes no system header of POSIX or Windows, neither itself nor
# through a header of ours, so that another platform is a file beside the
# POSIX one and not a change through the folder. Each folder below names the
# files of it that may (its program's main file, the files named for their
# platform); a folder not yet listed is not checked.
#
#   cmake -DSOURCE_DIR=<tree> [-DPLANT=<file>|<line>] -P check_platform.cmake
#
# PLANT adds a line to one file as read, so a test can show a planted header fails.
cmake_minimum_required(VERSION 3.25)

# A folder, a space, and a regular expression of the files in it that may
# include one.
set(folders
    "src/text ^$"
    "src/path ^$"
    "src/stream ^$"
    "src/form ^$"
    "src/screens ^$"
    "src/ctl ^src/ctl/(main\\.cpp|(posix|windows)_[^/]*)$"
    "src/app ^src/app/(main|windows_main)\\.cpp$"
    "src/settings ^src/settings/(posix|windows)/"
    "src/console ^src/console/(terminal/|windows/(console_host|control_events)\\.(cpp|h)$)")

set(system_header "^#include <(unistd|fcntl|termios|poll|signal|term|dirent|pthread|windows)\\.h>|^#include <sys/")

if(PLANT)
  string(REPLACE "|" ";" plant "${PLANT}")
  list(GET plant 0 plant_file)
  list(GET plant 1 plant_line)
endif()

# The first system header `file` includes, itself or through the headers of
# ours it includes, in `out` as "<header>" or "<header> through a.h, b.h";
# empty for none. Each file is read once.
function(system_header_of file out)
  get_property(known GLOBAL PROPERTY "seen_${file}" SET)
  if(known)
    get_property(found GLOBAL PROPERTY "seen_${file}")
    set(${out} "${found}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "seen_${file}" "") # a cycle reads as none
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^#include ")
  if(PLANT AND file STREQUAL plant_file)
    list(APPEND lines "${plant_line}")
  endif()
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${system_header}")
      string(REGEX REPLACE "^#include (<[^>]+>).*" "\\1" found "${line}")
      break()
    endif()
  endforeach()
  if(NOT found)
    foreach(line IN LISTS lines)
      if(line MATCHES "^#include \"([^\"]+)\"" AND EXISTS "${SOURCE_DIR}/src/${CMAKE_MATCH_1}")
        set(header "src/${CMAKE_MATCH_1}")
        system_header_of("${header}" inner)
        if(inner)
          if(inner MATCHES " through ")
            string(REPLACE " through " " through ${header}, " found "${inner}")
          else()
            set(found "${inner} through ${header}")
          endif()
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "seen_${file}" "${found}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults "")
set(count 0)
foreach(entry IN LISTS folders)
  string(FIND "${entry}" " " space)
  string(SUBSTRING "${entry}" 0 ${space} folder)
  math(EXPR space "${space} + 1")
  string(SUBSTRING "${entry}" ${space} -1 allowed)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(SORT files)
  foreach(file IN LISTS files)
    math(EXPR count "${count} + 1")
    if(file MATCHES "${allowed}")
      continue()
    endif()
    system_header_of("${file}" found)
    if(found)
      list(APPEND faults "${file} includes ${found}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "system headers outside the platform's files:\n  ${text}")
endif()
message(STATUS "platform: ${count} files, no system header outside the platform's files")
