# cmake -DROOT=<source tree> -P CheckLayers.cmake
#
# Checks that each folder of the program includes only its own headers and
# those of the layers below it, and that the core and tavrisk-cli include no
# Qt header. Every offending line is listed as FILE:LINE with its include, and
# the check fails. TavriskOptions.cmake includes this file for the table alone
# and runs it as a script before anything compiles.
#
# Layers, lowest first:
#   platform         system services: files, text, timers
#   harvest, files   the core; neither includes the other
#   cli              tavrisk-cli's commands, over the core, without Qt
#   qt               the Qt adapters both Qt programs share
#   app              the windows
#   harvest-cli      the headless program (tavrisk-harvest)
# The three programs (cli, app, harvest-cli) stand side by side: none includes
# another's files; what two of them share lives in qt/ or in the core.
# tests/, bench/ and fuzz/ may include anything and are not checked.
set(TAVRISK_LAYERS platform harvest files cli qt app harvest-cli)
set(TAVRISK_LAYER_platform platform)
set(TAVRISK_LAYER_harvest platform harvest)
set(TAVRISK_LAYER_files platform files)
set(TAVRISK_LAYER_cli platform harvest files cli)
set(TAVRISK_LAYER_qt platform harvest files qt)
set(TAVRISK_LAYER_app platform harvest files qt app)
set(TAVRISK_LAYER_harvest-cli platform harvest files qt harvest-cli)
set(TAVRISK_QT_FREE_LAYERS platform harvest files cli)

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()
cmake_minimum_required(VERSION 3.25)

# Folders whose headers production code must not reach for, besides the layers.
set(other_folders tests bench fuzz packaging)
# A Qt header: <QString>, <QtCore/QString>, <QtGlobal>, <qglobal.h>.
set(qt_header "^(Qt[A-Za-z]*/.+|Q[A-Za-z0-9]+|q[a-z0-9_]+\\.h)$")
set(include_line "\n[ \t]*#[ \t]*include[ \t]*[<\"][^>\"\n]+[>\"]")

get_filename_component(root "${ROOT}" ABSOLUTE)
set(findings "")
foreach(layer IN LISTS TAVRISK_LAYERS)
  file(GLOB_RECURSE sources "${root}/${layer}/*.cpp" "${root}/${layer}/*.h")
  list(SORT sources)
  foreach(f IN LISTS sources)
    get_filename_component(dir "${f}" DIRECTORY)
    file(READ "${f}" text)
    set(rest "\n${text}")
    string(REGEX MATCHALL "${include_line}" includes "${rest}")
    set(line 0)
    foreach(match IN LISTS includes)
      # The line number: count the line ends up to this include's own.
      string(FIND "${rest}" "${match}" at)
      math(EXPR end "${at} + 1")
      string(SUBSTRING "${rest}" 0 ${end} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks count)
      math(EXPR line "${line} + ${count}")
      string(SUBSTRING "${rest}" ${end} -1 rest)

      string(STRIP "${match}" directive)
      string(REGEX MATCH "([<\"])([^>\"]+)" _ "${directive}")
      set(quoted "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")

      if(layer IN_LIST TAVRISK_QT_FREE_LAYERS AND name MATCHES "${qt_header}")
        string(APPEND findings "${f}:${line}: ${directive}: ${layer}/ must include no Qt header\n")
        continue()
      endif()

      # Where the compiler finds it: beside the file for "x" (and always for a
      # path starting with .), else from the source tree's root.
      if(name MATCHES "^\\." OR (quoted STREQUAL "\"" AND EXISTS "${dir}/${name}"))
        get_filename_component(path "${dir}/${name}" ABSOLUTE)
      else()
        get_filename_component(path "${root}/${name}" ABSOLUTE)
      endif()
      file(RELATIVE_PATH relative "${root}" "${path}")
      if(NOT relative MATCHES "^([^/]+)/")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      if(NOT target IN_LIST TAVRISK_LAYERS AND NOT target IN_LIST other_folders)
        continue()
      endif()
      if(NOT target IN_LIST TAVRISK_LAYER_${layer})
        list(JOIN TAVRISK_LAYER_${layer} "/, " allowed)
        string(APPEND findings
          "${f}:${line}: ${directive}: ${layer}/ may include only ${allowed}/, not ${target}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(findings)
  # Printed as they are (a fatal error's text would be re-wrapped), one per line.
  message(NOTICE "${findings}")
  message(FATAL_ERROR "Includes across the layers, listed above (the layers are in ${CMAKE_CURRENT_LIST_FILE})")
endif()
