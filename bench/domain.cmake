# Scrambler and in-memory table timings.
file(GLOB TECORO_BENCH_DOMAIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/domain/*.cpp)
add_executable(bench_domain ${TECORO_BENCH_DOMAIN_SOURCES})
target_link_libraries(bench_domain PRIVATE tecoro_domain benchmark::benchmark_main tecoro_warnings)
