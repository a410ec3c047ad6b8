# crale_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable per folder, registered with CTest as
# one test and run once under Wine by scripts/wine-exec, which also checks GoogleTest's summary line.
function(crale_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} cratest)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "CRALE_BUILD_DIR=${CMAKE_BINARY_DIR};CRALE_EXPECT_GTEST=1"
        TIMEOUT 900)
endfunction()

# crale_add_benchmark(<name> SOURCES ... LIBS ...): a program that prints its figures; built, not run by ctest.
function(crale_add_benchmark name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} cratest_crash)
endfunction()
