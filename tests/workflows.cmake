# The GitHub workflows read as the project's conventions want them (pinned actions, stated
# permissions, no expression in a script, only the project's own commands), and the make
# targets of the release that they run.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME workflows
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/workflows_test.py ${PROJECT_SOURCE_DIR})
set_tests_properties(workflows PROPERTIES LABELS release)
