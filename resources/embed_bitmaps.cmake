# Run after each link of KAV.gau (cmake -P, with GENERATOR, MODULE, CATALOGUE,
# OVERRIDES, SECTION and OBJCOPY defined): draws the bitmaps from the fresh
# library and adds them to it as the section .kav_bitmaps. On any failure the
# library is removed, so that the next build links and draws it again rather
# than taking a library without its bitmaps for up to date.
function(kav_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${MODULE})
    message(FATAL_ERROR "the bitmaps were not added; ${MODULE} removed")
  endif()
endfunction()

# The generator's leak report would fail the sanitizer build on the font
# libraries' caches, which it does not own.
kav_step(${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
         ${GENERATOR} ${MODULE} ${CATALOGUE} ${OVERRIDES} ${SECTION})
kav_step(${OBJCOPY} --remove-section=.kav_bitmaps --add-section=.kav_bitmaps=${SECTION}
         ${MODULE})
