# Run by cpack on the finished .deb: cpack writes each ar member (debian-binary,
# control.tar.gz, data.tar.gz) with the mode its temporary file got from the
# builder's umask. dpkg-deb writes 100644; so does this, in place, so the
# package's bytes do not depend on the umask.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE "${deb}" size)
  set(offset 8) # after the "!<arch>\n" signature
  while(offset LESS size)
    # A member header: name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n".
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    if(NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_offset "${offset} + 40")
    execute_process(
      COMMAND printf "%-8s" 100644
      COMMAND dd "of=${deb}" bs=1 seek=${mode_offset} conv=notrunc status=none
      COMMAND_ERROR_IS_FATAL ANY)
    # Members start on even offsets.
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
