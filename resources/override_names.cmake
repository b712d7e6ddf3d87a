# Names, in one short line each, the PNG files of an overrides folder that the
# build leaves out because they are named after no bitmap id the catalogue
# lists (ID.png, the extension in any case): at configure time, so that the
# line comes before the build's output rather than after a link command.
#
#   include(): kav_check_override_names(FOLDER CATALOGUE)
#   cmake -DOVERRIDES=FOLDER -DCATALOGUE=FILE -P override_names.cmake
function(kav_check_override_names folder catalogue)
  file(STRINGS ${catalogue} listed REGEX "^[0-9]+[ \t]")
  set(ids "")
  foreach(line IN LISTS listed)
    string(REGEX MATCH "^[0-9]+" id "${line}")
    list(APPEND ids ${id})
  endforeach()
  file(GLOB files LIST_DIRECTORIES false ${folder}/*)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    string(TOLOWER "${name}" lower)
    if(NOT lower MATCHES "\\.png$")
      continue()
    endif()
    string(REGEX REPLACE "\\.png$" "" stem "${lower}")
    list(FIND ids "${stem}" listed_at)
    if(listed_at EQUAL -1)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${file}" NORMALIZE inside)
      if(inside)
        file(RELATIVE_PATH file ${CMAKE_SOURCE_DIR} ${file})
      endif()
      message(NOTICE "${file}: not named after a bitmap id (ID.png, as 4096.png); left out")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kav_check_override_names(${OVERRIDES} ${CATALOGUE})
endif()
