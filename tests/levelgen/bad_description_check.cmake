# Runs the generator over a description with a bad line: it must fail, naming file:line and
# the line's word, and write no template.
execute_process(COMMAND ${GENERATOR} --in ${IN} --out ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the generator succeeded on a bad line")
endif()
if(NOT err MATCHES "Level_Bad.lvl:3: not a whole number: 4.5 \\(stairs\\)")
  message(FATAL_ERROR "unexpected message: ${err}")
endif()
if(EXISTS ${OUT}/levels/Level_Bad.json)
  message(FATAL_ERROR "a template was written for a bad description")
endif()
