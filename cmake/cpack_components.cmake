# Read by CPack for each generator it runs: the tarball holds the Linux
# component, the zip the Windows one, each in a folder named as the archive.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL linux)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_ARCHIVE_LINUX_FILE_NAME})
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL windows)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_ARCHIVE_WINDOWS_FILE_NAME})
endif()
