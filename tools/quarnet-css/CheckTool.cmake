# Runs TOOL with ARGS ("|"-separated) and checks the exit status, stdout (byte for byte
# against EXPECT_STDOUT_FILE, when given) and stderr (against the regular expression
# EXPECT_STDERR, when given).
if(ARGS STREQUAL "")
  set(arguments "")
else()
  string(REPLACE "|" ";" arguments "${ARGS}")
endif()
execute_process(COMMAND "${TOOL}" ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status STREQUAL EXPECT_EXIT)
  message(SEND_ERROR "exit status ${status}, expected ${EXPECT_EXIT}")
endif()
if(EXPECT_STDOUT_FILE)
  file(READ "${EXPECT_STDOUT_FILE}" expected)
  if(NOT output STREQUAL expected)
    message(SEND_ERROR "stdout differs from ${EXPECT_STDOUT_FILE}:\n${output}")
  endif()
endif()
if(EXPECT_STDERR AND NOT errors MATCHES "${EXPECT_STDERR}")
  message(SEND_ERROR "stderr does not match \"${EXPECT_STDERR}\":\n${errors}")
endif()
