# One test per session script: the examples and the editing edge cases, each played by
# `kelvane session` in a fresh folder of its own.
file(GLOB KELVANE_SESSION_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/sessions/*.session
     ${CMAKE_CURRENT_LIST_DIR}/scripts/*.session)
foreach(script ${KELVANE_SESSION_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME session_script.${name}
           COMMAND ${CMAKE_COMMAND} -DKELVANE=$<TARGET_FILE:kelvane> -DSCRIPT=${script}
                   -DEXAMPLES=${CMAKE_SOURCE_DIR}/examples -DWORK=${CMAKE_CURRENT_BINARY_DIR}/session_runs/${name}
                   -P ${CMAKE_CURRENT_LIST_DIR}/RunSessionScript.cmake)
endforeach()
