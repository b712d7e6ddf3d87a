# The release: two archives made by CPack from the install rules, one per
# component.
#   linux:   kav-gauges-VERSION-linux-x86_64.tar.gz, what `cmake --install`
#            installs (kavbench, kavhost, KAV.gau in lib/kav, the documentation)
#   windows: kav-gauges-VERSION-windows.zip, for a simulator user: each Windows
#            KAV.gau with its kavhost.exe in a folder named for the host it
#            fits, the install notes as INSTALL.txt and SHA256SUMS
# The windows component is left out of a plain `cmake --install`.

install(FILES README.md DESTINATION share/doc/kav COMPONENT linux)
install(DIRECTORY docs DESTINATION share/doc/kav COMPONENT linux)

if(KAV_WINDOWS)
  foreach(build x86:32-bit-host x64:64-bit-host)
    string(REPLACE ":" ";" build ${build})
    list(GET build 0 name)
    list(GET build 1 folder)
    install(FILES ${PROJECT_BINARY_DIR}/windows-${name}/KAV.gau
                  ${PROJECT_BINARY_DIR}/windows-${name}/kavhost.exe
            DESTINATION ${folder} COMPONENT windows EXCLUDE_FROM_ALL)
  endforeach()
  install(FILES docs/install.md DESTINATION . RENAME INSTALL.txt COMPONENT windows
          EXCLUDE_FROM_ALL)
  # Last, once the files it sums lie in the package's folder.
  install(CODE "set(KAV_CHECKSUM_FILES 32-bit-host/KAV.gau 32-bit-host/kavhost.exe
                    64-bit-host/KAV.gau 64-bit-host/kavhost.exe INSTALL.txt)"
          COMPONENT windows EXCLUDE_FROM_ALL)
  install(SCRIPT cmake/write_checksums.cmake COMPONENT windows EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME kav-gauges)
set(CPACK_PACKAGE_VENDOR KAV)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KAV.gau: 28 gauges for the 2D instrument panel, and kavbench")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_LINUX_FILE_NAME kav-gauges-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_ARCHIVE_WINDOWS_FILE_NAME kav-gauges-${PROJECT_VERSION}-windows)
# The programs without their debugging information (the Windows files are
# built without it).
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/release)
# Each generator packs one component: the tarball Linux's, the zip Windows'.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_components.cmake)
include(CPack)
