# The code editor benchmark: the real controller and windows under a display (./dev bench
# runs it in Xvfb).
add_executable(editor-bench editor-bench.cpp ControllerBench.cpp StylesheetGenerator.cpp)
target_link_libraries(editor-bench PRIVATE quarnet-app benchmark::benchmark)
target_include_directories(editor-bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
set_target_properties(editor-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
