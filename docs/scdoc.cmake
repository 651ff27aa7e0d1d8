# cmake -DSCDOC=... -DIN=page.scd -DOUT=page -P scdoc.cmake: one manual page.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "scdoc: ${IN} is not a valid manual page source")
endif()
