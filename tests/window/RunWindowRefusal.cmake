# `kelvane edit` under Xvfb where no screenshot may be written: one naming a file the script reads
# (refused with exit 2 when it would be written, the file as it was), and after scripts that fail,
# as a line runs or as it is read (no picture at all).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${EXAMPLES}/box_tower.obj ${EXAMPLES}/box_tower.mtl ${EXAMPLES}/checker_256x128.png DESTINATION ${WORK})
file(WRITE ${WORK}/reads.session "load box_tower.obj\n")
file(WRITE ${WORK}/fails.session "open\nopen\n")
set(env "")
if(NO_LEAK_CHECK)
  set(env ${CMAKE_COMMAND} -E env "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:detect_leaks=0")
endif()
function(edit expected_status expected_error)
  execute_process(COMMAND ${env} ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${KELVANE} edit --size 400x300 ${ARGN}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status OR NOT err MATCHES "${expected_error}")
    message(FATAL_ERROR "kelvane edit ${ARGN}: exit ${status}, expected ${expected_status}; said: ${err}")
  endif()
endfunction()
edit(2 "kelvane edit: --screenshot box_tower.mtl: the same file as the material library box_tower.mtl"
     --script reads.session --screenshot box_tower.mtl)
file(READ ${EXAMPLES}/box_tower.mtl original HEX)
file(READ ${WORK}/box_tower.mtl now HEX)
if(NOT now STREQUAL original)
  message(FATAL_ERROR "box_tower.mtl changed")
endif()
edit(2 "fails.session:2: open: the modifier is already open" box_tower.obj --script fails.session --screenshot fails.png)
if(EXISTS ${WORK}/fails.png)
  message(FATAL_ERROR "a failed script wrote its screenshot")
endif()
# An `expect` value nested deeper than 256 levels is refused when its line is read, at the deepest
# a 1 MiB line holds too.
set(head "expect parameters.Width == ")
string(LENGTH "${head}" head_bytes)
math(EXPR levels "(1048576 - ${head_bytes}) / 2")
string(REPEAT "[" ${levels} open)
string(REPEAT "]" ${levels} close)
file(WRITE ${WORK}/deep.session "${head}${open}${close}\n")
edit(2 "^deep.session:1: expect: the value is nested deeper than 256 levels\n$" box_tower.obj --script deep.session
     --screenshot deep.png)
if(EXISTS ${WORK}/deep.png)
  message(FATAL_ERROR "a failed script wrote its screenshot")
endif()
