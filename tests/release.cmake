# The release files as `make dist` makes them, from the page and the site of the web build
# and the hardened program of the release build, which `make check` builds first.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME release
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/release_test.sh ${PROJECT_SOURCE_DIR}
        ${QORVELIN_WEB_BUILD} ${QORVELIN_RELEASE_BUILD} ${PROJECT_VERSION} ${CMAKE_CPACK_COMMAND}
        ${Python3_EXECUTABLE})
# Like the install test it packages the program, which the sanitizer build leaves out.
set_tests_properties(release PROPERTIES LABELS "install;release" TIMEOUT 600)
