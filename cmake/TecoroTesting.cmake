include(GoogleTest)

# tecoro_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [POSTGRESQL])
# A GoogleTest executable for code without widgets; label "core" unless LABELS says otherwise. POSTGRESQL: its
# tests use the test run's PostgreSQL server (tests/support/TServidorPG.h), started once before them.
function(tecoro_gtest name)
    cmake_parse_arguments(ARG "POSTGRESQL" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS core)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tecoro_test_support GTest::gtest GTest::gmock GTest::gtest_main
                                          tecoro_warnings)
    if(ARG_POSTGRESQL)
        target_link_libraries(${name} PRIVATE tecoro_test_pg)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300
                             FIXTURES_REQUIRED servidor_pg ENVIRONMENT "TECORO_PG_TESTE=${TECORO_PG_TESTE_ARQUIVO}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300)
    endif()
endfunction()

# tecoro_qtest(<name> SOURCES ... LIBS ... [LABELS ...])
# One QTest class per executable, run on the offscreen platform; label "gui".
function(tecoro_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS gui)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tecoro_test_support Qt6::Test Qt6::Widgets tecoro_warnings)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
