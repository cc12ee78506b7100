# The layer rule, checked by the build.
#
#   programs -> gui, web -> hub -> connectors, reports, dataview, simulator
#            -> serial, units, exchange, watchdog -> database -> dispensing
#            -> core -> platform
#
# A folder includes and links only what lies below it; folders on one floor
# never include each other; connectors never see the bus or the units; the
# engines (every floor below gui) never link Qt Widgets, and Qt Gui only where
# a library draws without windows (the PDF report, the desktop's file handler).
# Includes are checked by cmake/check_layers.py on every build; links are
# checked here when the build is configured.

# Folders on one floor are joined by "|" (CMake lists do not nest).
set(TARVEX_FLOORS platform core dispensing database "serial|units|exchange|watchdog"
                  "connectors|reports|dataview|simulator" hub "gui|web" programs)
# Links that still cross the layers, each as the check words it; the list
# only shrinks (it is empty now).
set(TARVEX_LINK_EXCEPTIONS)
set(TARVEX_DRAWING_ENGINES tarvex_reports_pdf tarvex_platform_desktop)

function(tarvex_folder_of target out_folder out_rank)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
  string(REGEX REPLACE "/.*" "" folder "${rel}")
  set(rank -1)
  set(index 0)
  foreach(floor IN LISTS TARVEX_FLOORS)
    string(REPLACE "|" ";" floor "${floor}")
    if(folder IN_LIST floor)
      set(rank ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_folder} ${folder} PARENT_SCOPE)
  set(${out_rank} ${rank} PARENT_SCOPE)
endfunction()

function(tarvex_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tarvex_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tarvex_check_layer_links)
  tarvex_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(problems)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    if(NOT type MATCHES "LIBRARY|EXECUTABLE" OR NOT dir MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      continue()
    endif()
    tarvex_folder_of(${target} folder rank)
    if(rank LESS 0)
      list(APPEND problems "${target}: src/${folder} is on no floor")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "^Qt6::(Widgets|Charts)$" AND rank LESS 7)
        list(APPEND problems "${target} (src/${folder}) links ${link}: engines have no windows")
      elseif(link STREQUAL "Qt6::Gui" AND rank LESS 7 AND NOT target IN_LIST TARVEX_DRAWING_ENGINES)
        list(APPEND problems "${target} (src/${folder}) links Qt6::Gui: engines have no windows")
      elseif(TARGET ${link} AND link MATCHES "^tarvex_")
        tarvex_folder_of(${link} other other_rank)
        if(other STREQUAL folder)
          continue()
        endif()
        if(other_rank GREATER_EQUAL rank)
          list(APPEND problems "${target} (src/${folder}) links ${link} (src/${other}), which is not below it")
        elseif(folder STREQUAL "connectors" AND other MATCHES "^(serial|units)$")
          list(APPEND problems "${target} (src/${folder}) links ${link}: connectors never see the bus or the units")
        elseif(link STREQUAL "tarvex_platform_desktop" AND rank LESS 7)
          list(APPEND problems "${target} (src/${folder}) links ${link}: only windows open the desktop's handlers")
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_ITEM problems ${TARVEX_LINK_EXCEPTIONS})
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layer check failed:\n  ${text}")
  endif()
endfunction()

# The include check runs with every build, before anything is compiled.
if(TARVEX_LAYER_LINKS_ONLY)
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE TARVEX_LAYERED_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/src/*.cpp)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/layer-check.stamp
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/check_layers.py ${PROJECT_SOURCE_DIR}/src
          ${PROJECT_SOURCE_DIR}/cmake/layer-exceptions.txt ${PROJECT_BINARY_DIR}/layer-check.stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/check_layers.py ${PROJECT_SOURCE_DIR}/cmake/layer-exceptions.txt
          ${TARVEX_LAYERED_SOURCES}
  COMMENT "Checking that includes run down the layers"
  VERBATIM)
add_custom_target(tarvex_layer_check ALL DEPENDS ${PROJECT_BINARY_DIR}/layer-check.stamp)
