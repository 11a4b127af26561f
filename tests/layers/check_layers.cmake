# cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
# Fails, naming file:line, on:
#  - an include of <game/X/...> under game/<folder>/ when X comes after the
#    folder in the order of game/CMakeLists.txt;
#  - any "../" include under game/;
#  - a component's shared instance (::instance, ::_instance, ::Instance,
#    ::staticscript) read in app/;
#  - GameManager::instance in game/combat/.
cmake_minimum_required(VERSION 3.25)

set(order core combat level story frontend services promo scenes)

# Reads allowed for a while, each naming the file and what it may still do
# there; none are left.
set(pending)

set(problems "")

function(is_pending what out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(allowed IN LISTS pending)
    if(what MATCHES "^${allowed}$")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The matches of `regex` in `file`, each as "<line number>:<match>".
function(matching_lines file regex out)
  file(READ ${SOURCE_DIR}/${file} text)
  # Semicolons and brackets would split or join CMake's list items.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(found "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${regex}")
      list(APPEND found "${number}:${CMAKE_MATCH_0}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

macro(report file hit what)
  string(REGEX MATCH "^[0-9]+" line_number "${hit}")
  is_pending("${file}: ${what}" allowed)
  if(NOT allowed)
    list(APPEND problems "${file}:${line_number}: ${what}")
  endif()
endmacro()

file(GLOB_RECURSE game_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.cpp)
foreach(file IN LISTS game_files)
  string(REGEX MATCH "^game/([a-z_]+)/" _ "${file}")
  list(FIND order "${CMAKE_MATCH_1}" position)
  matching_lines(${file} "#[ \t]*include[ \t]*<game/([a-z_]+)/[^>]*>" includes)
  foreach(hit IN LISTS includes)
    string(REGEX MATCH "<game/([a-z_]+)/[^>]*>" header "${hit}")
    list(FIND order "${CMAKE_MATCH_1}" target)
    if(target GREATER position)
      report(${file} "${hit}" "include ${header}")
    endif()
  endforeach()
  matching_lines(${file} "#[ \t]*include[ \t]*\"\\.\\./" relative)
  foreach(hit IN LISTS relative)
    report(${file} "${hit}" "include \"../\"")
  endforeach()
  if(file MATCHES "^game/combat/")
    matching_lines(${file} "GameManager::instance" reaches)
    foreach(hit IN LISTS reaches)
      report(${file} "${hit}" "GameManager::instance")
    endforeach()
  endif()
endforeach()

file(GLOB_RECURSE app_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
foreach(file IN LISTS app_files)
  matching_lines(${file} "[A-Za-z_:]*::(instance|_instance|Instance|staticscript)([^A-Za-z0-9_]|$)" reads)
  foreach(hit IN LISTS reads)
    string(REGEX REPLACE "^[0-9]+:" "" body "${hit}")
    string(REGEX MATCH "[A-Za-z_:]*::(instance|_instance|Instance|staticscript)" read "${body}")
    report(${file} "${hit}" "${read}")
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "against the order of the game's folders:\n${text}")
endif()
message(STATUS "the game's folders follow their order")
