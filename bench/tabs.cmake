# The tabs benchmark: the real controller with sixteen tabs under a display (./dev bench runs it
# in Xvfb).
add_executable(tabs-bench tabs-bench.cpp ControllerBench.cpp ProcessMemory.cpp)
target_link_libraries(tabs-bench PRIVATE quarnet-app benchmark::benchmark)
target_include_directories(tabs-bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
set_target_properties(tabs-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
