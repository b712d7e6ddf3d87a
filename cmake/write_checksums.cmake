# Run as an install script: writes SHA256SUMS beside the files named in
# KAV_CHECKSUM_FILES (relative to the install prefix), in the form
# `sha256sum -c SHA256SUMS` reads.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(sums "")
foreach(file ${KAV_CHECKSUM_FILES})
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "SHA256SUMS: ${prefix}/${file} is not installed")
  endif()
  file(SHA256 "${prefix}/${file}" sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${prefix}/SHA256SUMS" "${sums}")
message(STATUS "Installing: ${prefix}/SHA256SUMS")
