# Plays one session script in a fresh folder holding copies of the example meshes (and the meshes
# and scene files beside the script), so that scripts name their files by relative paths.
# Usage: cmake -DKELVANE=... -DSCRIPT=... -DEXAMPLES=... -DWORK=... -P RunSessionScript.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
file(GLOB meshes ${EXAMPLES}/*.obj ${EXAMPLES}/*.mtl ${EXAMPLES}/*.png ${script_dir}/*.obj ${script_dir}/*.mtl
     ${script_dir}/*.scene)
file(COPY ${meshes} DESTINATION ${WORK})
execute_process(COMMAND ${KELVANE} session ${SCRIPT} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kelvane session ${SCRIPT} exited with ${status}")
endif()
