# tw_add_test_program(NAME <name> LABEL <library> SOURCES ... LIBRARIES ...)
# One GoogleTest program per library, registered with CTest, labelled, each test with a timeout so
# that a dialog left without an answer fails instead of hanging.
function(tw_add_test_program)
    if(NOT TW_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${T_NAME} PRIVATE
        TW_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${T_NAME}
        PROPERTIES LABELS ${T_LABEL} TIMEOUT 120
        DISCOVERY_TIMEOUT 60)
endfunction()

# A program of window tests: its main (common/ui/testing) opens one application offscreen.
function(tw_add_window_test_program)
    if(NOT TW_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} tw_window_test_main Qt6::Test GTest::gtest)
    if(T_DEFINITIONS)
        target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINITIONS})
    endif()
    gtest_discover_tests(${T_NAME}
        PROPERTIES LABELS ${T_LABEL} TIMEOUT 120
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
