# The hardening Debian 12 builds its packages with (dpkg-buildflags with
# hardening=+bindnow), for every target: the stack protector, fortified libc
# calls, position-independent executables, and a read-only relocation table
# bound at start (full RELRO). The package test runs hardening-check on every
# installed program.

add_compile_options(-fstack-protector-strong)

# Fortified calls need the optimiser, and do not mix with the sanitizers (the
# checked variants can bypass the address sanitizer's interceptors). A
# distributor's own -D_FORTIFY_SOURCE in CXXFLAGS stays as it is.
if(NOT CHVOX_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

# Debian's compilers make PIE by default; saying it keeps it so elsewhere. The
# libraries are compiled as PIE code too, not -fPIC: they only ever go into
# these executables.
add_compile_options(-fPIE)
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>)

# Immediate binding resolves every symbol at start, so the whole GOT can be
# made read-only; bench/README.md has what it costs the start-up.
add_link_options(-Wl,-z,relro,-z,now)
