# Text files carried inside a program, so that it needs nothing beside itself.
# kav_embed_text(SOURCE SYMBOL HEADER) turns SOURCE, a file of the calling
# folder, into ${SYMBOL}.cpp in its build folder: the std::string_view
# kav::bench::embedded::SYMBOL that HEADER declares. Reconfigures when SOURCE
# changes.
function(kav_embed_text source symbol header)
  set(KAV_EMBEDDED_SOURCE ${source})
  set(KAV_EMBEDDED_SYMBOL ${symbol})
  set(KAV_EMBEDDED_HEADER ${header})
  file(RELATIVE_PATH KAV_EMBEDDED_PATH ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${source} KAV_EMBEDDED_TEXT)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/embedded_text.cpp.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
