# Runs "TOOL rules" on each stylesheet that EXPECT_FILE names (a line "== PATH", relative
# to FIXTURES) and compares what it prints with what the file holds after that line: a
# change to the model that moves a rule of any of them shows here. A run that does not exit
# with 0 is followed by "exit N".
file(STRINGS "${EXPECT_FILE}" headers REGEX "^== ")
set(output "")
foreach(header IN LISTS headers)
  string(SUBSTRING "${header}" 3 -1 stylesheet)
  execute_process(COMMAND "${TOOL}" rules "${FIXTURES}/${stylesheet}"
    RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_QUIET)
  string(APPEND output "== ${stylesheet}\n${printed}")
  if(NOT status EQUAL 0)
    string(APPEND output "exit ${status}\n")
  endif()
endforeach()
file(READ "${EXPECT_FILE}" expected)
if(NOT output STREQUAL expected)
  # Beside the test, in the build tree, for comparing.
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/fixture-rules.actual" "${output}")
  message(SEND_ERROR "rules of the fixtures differ from ${EXPECT_FILE}: see "
    "${CMAKE_CURRENT_BINARY_DIR}/fixture-rules.actual")
endif()
