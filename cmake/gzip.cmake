# cmake -DIN=file -DOUT=file.gz -P gzip.cmake: compresses IN as Debian wants documentation and
# manual pages compressed: best compression, no name and no time stamp in the header (gzip -9n).
execute_process(COMMAND gzip -9nc "${IN}" OUTPUT_FILE "${OUT}.tmp" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}.tmp")
  message(FATAL_ERROR "gzip ${IN} failed: ${status}")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
