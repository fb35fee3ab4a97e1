# Store and rolling-log timings.
file(GLOB TECORO_BENCH_STORAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/storage/*.cpp)
# The server and the file side by side: the tests' private PostgreSQL server, built in here so the benchmarks
# need no test build.
add_executable(bench_storage ${TECORO_BENCH_STORAGE_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TServidorPG.cpp)
target_include_directories(bench_storage PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_storage PRIVATE tecoro_storage benchmark::benchmark_main tecoro_warnings)
