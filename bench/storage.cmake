# Store and rolling-log timings.
file(GLOB TECORO_BENCH_STORAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/storage/*.cpp)
add_executable(bench_storage ${TECORO_BENCH_STORAGE_SOURCES})
target_link_libraries(bench_storage PRIVATE tecoro_storage benchmark::benchmark_main tecoro_warnings)
