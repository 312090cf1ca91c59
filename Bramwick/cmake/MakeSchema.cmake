# Writes the engine's schema answer for one blank form to OUT, failing the build on an error
# answer. Called as: cmake -DTOOL=bwengine -DPDF=blank.pdf -DOUT=ID.schema.json -P MakeSchema.cmake
execute_process(COMMAND ${TOOL} schema ${PDF} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "schema of ${PDF} failed (${rc})")
endif()
file(RENAME ${OUT}.tmp ${OUT})
