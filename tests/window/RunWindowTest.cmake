# Takes the window's screenshots under Xvfb and checks them: each script of SCRIPTS (names in
# SCRIPT_DIR, separated by |) is played by `kelvane edit --script NAME.session --screenshot
# NAME.png` in a fresh folder holding the example meshes, then each of CHECK1 and CHECK2 (words
# separated by |) runs the checker there.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB inputs ${EXAMPLES}/*.obj ${EXAMPLES}/*.mtl ${EXAMPLES}/*.png ${SCRIPT_DIR}/*.obj)
file(COPY ${inputs} DESTINATION ${WORK})
string(REPLACE "|" ";" scripts "${SCRIPTS}")
# With NO_LEAK_CHECK the sanitizers keep checking everything but leaks: Mesa's driver, unloaded when
# the window closes, leaves blocks that only its own unmapped memory pointed at.
set(env "")
if(NO_LEAK_CHECK)
  set(env ${CMAKE_COMMAND} -E env "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:detect_leaks=0")
endif()
foreach(script ${scripts})
  execute_process(COMMAND ${env} ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${KELVANE} edit --size 1100x720
                          --script ${SCRIPT_DIR}/${script}.session --screenshot ${script}.png
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "kelvane edit --script ${script}.session exited with ${status}")
  endif()
endforeach()
foreach(check CHECK1 CHECK2)
  if(DEFINED ${check})
    string(REPLACE "|" ";" words "${${check}}")
    execute_process(COMMAND ${CHECKER} ${words} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "shot_check ${words} failed")
    endif()
  endif()
endforeach()
