# crale_rc_depends(<rc files>): windres reports no included files to Ninja, so a resource script is rebuilt
# whenever a language-table fragment or a header beside it changes; otherwise an edited string would keep its
# old text in an incremental build.
function(crale_rc_depends)
    file(GLOB fragments CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shell/lang/*.rc)
    foreach(rc ${ARGN})
        if(rc MATCHES "\\.rc$")
            get_filename_component(dir ${rc} DIRECTORY)
            file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
            set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${fragments};${headers}")
        endif()
    endforeach()
endfunction()

# Unity builds (clean builds, CI): each target's sources compile in batches, each batch as one translation
# unit. A test folder's sources share most of what they include (GoogleTest, the fixtures, the headers of the
# library under test), so a test executable is one batch.
option(CRALE_UNITY "Compile each target's sources in batches (clean builds, CI)" OFF)
set(CRALE_UNITY_BATCH 32 CACHE STRING "Sources per translation unit of a library in unity builds")
set(CRALE_UNITY_TEST_BATCH 0 CACHE STRING "Sources per translation unit of a test executable (0: all)")

# The optimisation of test code. The tests' precompiled header is built with it too: a header precompiled at
# another level is refused.
set(CRALE_TEST_OPTIMIZATION -O0)

# crale_use_pch(<target> lib|test): the target reuses the build's precompiled headers (cmake/pch), unless
# CRALE_PCH is off: a build without them shows a source file that forgot an include. They pay in unity builds,
# where each batch loads them once; for single files loading one costs about what parsing the headers does.
option(CRALE_PCH "Reuse precompiled headers for the Windows headers, the standard library and GoogleTest"
       ${CRALE_UNITY})
function(crale_use_pch target kind)
    if(CRALE_PCH)
        target_precompile_headers(${target} REUSE_FROM crale_pch_${kind})
    endif()
endfunction()

# crale_use_unity(<target> [test]): with CRALE_UNITY the target's sources are compiled in batches, so that a
# clean build parses the common headers once per batch. Developers keep it off: touching one file then
# rebuilds that file alone.
function(crale_use_unity target)
    if(CRALE_UNITY)
        set(batch ${CRALE_UNITY_BATCH})
        if(ARGN STREQUAL "test")
            set(batch ${CRALE_UNITY_TEST_BATCH})
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
        # A test fixture in a file's anonymous namespace is, for the compiler, in an included file once the
        # files are batched; the warning says nothing about the code.
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
endfunction()

# crale_add_test(<name> SOURCES ... LIBS ... [INPUT_TESTS pattern...]): one GoogleTest executable per folder,
# registered with CTest and run under Wine by scripts/wine-exec, which also checks GoogleTest's summary line.
# Tests that move the shared display's pointer or type real keys (GoogleTest patterns in INPUT_TESTS) run as a
# second CTest test that runs alone, so that no other test program's window takes their input; the rest of the
# executable runs beside the other tests.
function(crale_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;INPUT_TESTS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    crale_rc_depends(${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} cratest)
    # Test code is glue around the libraries under test, which keep their optimisation; unoptimised it
    # compiles a fifth faster and runs as fast.
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${CRALE_TEST_OPTIMIZATION}>)
    crale_use_pch(${name} test)
    crale_use_unity(${name} test)
    set(environment "CRALE_BUILD_DIR=${CMAKE_BINARY_DIR};CRALE_EXPECT_GTEST=1")
    if(T_INPUT_TESTS)
        list(JOIN T_INPUT_TESTS ":" patterns)
        add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${patterns})
        add_test(NAME ${name}_input COMMAND ${name} --gtest_filter=${patterns})
        set_tests_properties(${name}_input PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900 RUN_SERIAL TRUE)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
endfunction()

# crale_add_benchmark(<name> SOURCES ... LIBS ...): a program that prints its figures; built, not run by ctest.
function(crale_add_benchmark name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} cratest_crash)
    crale_use_pch(${name} lib)
endfunction()

# crale_add_library(<name> [SHARED] DEPS ...): one library target per folder, built from every .cpp and .rc
# file of the folder (not of its subfolders). Tests live in tests/ beside the code.
function(crale_add_library name)
    cmake_parse_arguments(L "SHARED" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
    if(NOT sources)
        # A folder whose first sources have not arrived yet still offers its target to its dependants.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${L_DEPS})
        return()
    elseif(L_SHARED)
        add_library(${name} SHARED ${sources})
    else()
        add_library(${name} STATIC ${sources})
    endif()
    crale_rc_depends(${sources})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    crale_use_pch(${name} lib)
    crale_use_unity(${name})
endfunction()

# crale_add_folder_test(<name> LIBS ... [INPUT_TESTS ...]): the test executable of a folder's tests/ subfolder, from all its
# .cpp and .rc files.
function(crale_add_folder_test name)
    cmake_parse_arguments(T "" "" "LIBS;INPUT_TESTS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
    crale_add_test(${name} SOURCES ${sources} LIBS ${T_LIBS} INPUT_TESTS ${T_INPUT_TESTS})
endfunction()
