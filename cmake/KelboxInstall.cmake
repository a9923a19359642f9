include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS kelbox EXPORT KelboxTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(dir platform grid content print dialogs designer resources)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir})
    install(DIRECTORY ${dir} DESTINATION include/kelbox FILES_MATCHING PATTERN "*.h")
  endif()
endforeach()
install(EXPORT KelboxTargets NAMESPACE Kelbox:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelbox)
configure_package_config_file(cmake/KelboxConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KelboxConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelbox)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelboxConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelboxConfig.cmake ${CMAKE_BINARY_DIR}/KelboxConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelbox)
