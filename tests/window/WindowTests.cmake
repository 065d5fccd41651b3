# The window's tests: its mouse and camera rules in code, `kelvane edit` without a display, and,
# when xvfb-run is there, screenshots of scripted sessions checked pixel by pixel.
file(GLOB KELVANE_WINDOW_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
add_executable(kelvane_window_tests ${KELVANE_WINDOW_TEST_SOURCES})
target_link_libraries(kelvane_window_tests PRIVATE kelvane_window GTest::gtest GTest::gtest_main kelvane_warnings)
gtest_discover_tests(kelvane_window_tests DISCOVERY_TIMEOUT 60)

add_test(NAME window.no_display COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                                        $<TARGET_FILE:kelvane> edit)
set_tests_properties(window.no_display PROPERTIES WILL_FAIL TRUE)
add_test(NAME window.no_display_message COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                                                $<TARGET_FILE:kelvane> edit)
set_tests_properties(window.no_display_message PROPERTIES PASS_REGULAR_EXPRESSION "^kelvane edit: no display[^\n]*\n$")

find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(STATUS "kelvane edit: xvfb-run not found; the screenshot tests are left out")
  return()
endif()
add_executable(kelvane_shot_check ${CMAKE_CURRENT_LIST_DIR}/shot_check.cpp)
target_link_libraries(kelvane_shot_check PRIVATE kelvane_host ${STB_LIBRARY} kelvane_warnings)
target_include_directories(kelvane_shot_check SYSTEM PRIVATE ${STB_INCLUDE_DIR})

add_test(NAME window.screenshot_refused
         COMMAND ${CMAKE_COMMAND} -DKELVANE=$<TARGET_FILE:kelvane> -DXVFB_RUN=${XVFB_RUN}
                 -DEXAMPLES=${CMAKE_SOURCE_DIR}/examples -DWORK=${CMAKE_CURRENT_BINARY_DIR}/window_runs/screenshot_refused
                 -DNO_LEAK_CHECK=${KELVANE_SANITIZE} -P ${CMAKE_CURRENT_LIST_DIR}/RunWindowRefusal.cmake)
set_tests_properties(window.screenshot_refused PROPERTIES RESOURCE_LOCK xvfb)

# name, scripts (separated by |), then one or two checks (words separated by |).
function(kelvane_window_test name scripts check1)
  set(extra "")
  if(ARGC GREATER 3)
    set(extra "-DCHECK2=${ARGV3}")
  endif()
  add_test(NAME window.${name}
           COMMAND ${CMAKE_COMMAND} -DKELVANE=$<TARGET_FILE:kelvane> -DCHECKER=$<TARGET_FILE:kelvane_shot_check>
                   -DXVFB_RUN=${XVFB_RUN} -DEXAMPLES=${CMAKE_SOURCE_DIR}/examples
                   -DSCRIPT_DIR=${CMAKE_CURRENT_LIST_DIR}/scripts -DWORK=${CMAKE_CURRENT_BINARY_DIR}/window_runs/${name}
                   "-DSCRIPTS=${scripts}" "-DCHECK1=${check1}" ${extra} -DNO_LEAK_CHECK=${KELVANE_SANITIZE} -P ${CMAKE_CURRENT_LIST_DIR}/RunWindowTest.cmake)
  # One X server at a time: xvfb-run's choice of a free display number races.
  set_tests_properties(window.${name} PROPERTIES RESOURCE_LOCK xvfb)
endfunction()

# In the 1100 x 720 window the viewport is 901 x 680 pixels from (0, 18); the plane fills its
# middle, square to the view.
set(middle "250|150|650|560")
kelvane_window_test(checker "plane|plane_offset" "checker|plane.png|${middle}" "moved|plane.png|plane_offset.png|${middle}")
# Keys 1 to 5 press the first tool bar's buttons 13056 to 13060.
foreach(key 1 2 3 4 5)
  math(EXPR button "13055 + ${key}")
  kelvane_window_test(tool_key_${key} "tool_key_${key}" "toolbar|tool_key_${key}.png|box_tower.obj|$<TARGET_FILE:kelvane_plugin>|103|1132|${button}")
endforeach()
# Edges picked with the pick-edge tool, drawn by the display in its guide colour (1, 0.5, 0) only
# while it is shown.
set(viewport "0|18|901|698")
kelvane_window_test(display_edge "edge_shown|edge_hidden" "colour|edge_shown.png|255|128|0|${viewport}|40|100000"
                    "colour|edge_hidden.png|255|128|0|${viewport}|0|0")
# A chain drawn by clicks and a double click, in the active chain's colour (0, 1, 1), and the next
# one's rubber band: the XOR overlay turns the checker's dark checks into #c2a57f.
kelvane_window_test(chain "chain_drawn" "colour|chain_drawn.png|0|255|255|${viewport}|100|100000"
                    "colour|chain_drawn.png|194|165|127|${viewport}|20|2000")
# A script that never ends is judged as it is read: /dev/zero stops at its first line.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/window_runs/endless_script)
add_test(NAME window.endless_script
         COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:kelvane> edit --size 1100x720
                 ${CMAKE_SOURCE_DIR}/examples/box_tower.obj --script /dev/zero --screenshot zero.png
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/window_runs/endless_script)
set_tests_properties(window.endless_script PROPERTIES RESOURCE_LOCK xvfb TIMEOUT 120
                     PASS_REGULAR_EXPRESSION "^/dev/zero:1: not a session script: it holds the byte 0x00\n$")
if(KELVANE_SANITIZE)
  # As for the screenshots: Mesa's driver leaves blocks that only its unmapped memory pointed at.
  set_tests_properties(window.endless_script PROPERTIES ENVIRONMENT "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:detect_leaks=0")
endif()
