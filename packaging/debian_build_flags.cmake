# The release's program is built as Debian builds its packages' programs: with the flags that
# `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives, asked of it in the source's
# folder (the stack protector, fortified functions at -O2, format checks, relocations
# read-only and bound at start, and the source's folder mapped to "." in what the compiler
# writes; the compiler makes every program position-independent). CMake reads no CPPFLAGS:
# they go with the compiler's flags, as Debian's own CMake builds pass them.
foreach(flags CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            dpkg-buildflags --get ${flags}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE debian_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Debian 12's hardening=+all lacks two protections that later Debian adds to it: stack clash
# protection and control-flow protection. Debian 12's C library is built without the latter,
# so the start files it links into every program carry no mark of it, and the linker would
# leave the program unmarked although all of its own code is built with it: -z ibt -z shstk
# mark the program.
string(APPEND CMAKE_CXX_FLAGS
    " ${debian_CPPFLAGS} ${debian_CXXFLAGS} -fstack-clash-protection -fcf-protection")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS} -Wl,-z,ibt,-z,shstk")
