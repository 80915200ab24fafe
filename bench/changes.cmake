# The changes benchmark: the patch and the rebase of a large copy (the model alone).
add_executable(changes-bench changes-bench.cpp StylesheetGenerator.cpp)
target_link_libraries(changes-bench PRIVATE quarnet-model benchmark::benchmark)
target_include_directories(changes-bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
set_target_properties(changes-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
