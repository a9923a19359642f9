include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS kelbox EXPORT KelboxTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(cmake/KelboxPublicHeaders.cmake)
foreach(header IN LISTS KELBOX_PUBLIC_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${header} DESTINATION include/kelbox/${dir})
endforeach()
install(EXPORT KelboxTargets NAMESPACE Kelbox:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelbox)
configure_package_config_file(cmake/KelboxConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KelboxConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelbox)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelboxConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelboxConfig.cmake ${CMAKE_BINARY_DIR}/KelboxConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelbox)
