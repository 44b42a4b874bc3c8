# What a host compiles and links its side against, beside the plug-in:
# the contracts of the exports, the connection struct and the platform
# classes they derive from, as a static library; found by CMake's package
# config or by pkg-config. A host is built from this same source tree and
# Qt, so a package is found only by its exact version.
include(CMakePackageConfigHelpers)

set(TARVELO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarvelo)
set_target_properties(tarvelo_core PROPERTIES EXPORT_NAME core)
set_target_properties(tarvelo PROPERTIES EXPORT_NAME plugin)
# The plug-in, loaded by its path alone, is kept out of the linker's way.
set(TARVELO_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/tarvelo)
install(TARGETS tarvelo EXPORT TarveloTargets LIBRARY DESTINATION ${TARVELO_PLUGIN_DIR} NAMELINK_SKIP)
install(TARGETS tarvelo_core EXPORT TarveloTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY platform host DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarvelo FILES_MATCHING PATTERN "*.h")
install(FILES exports/exports.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarvelo)
# The faces the plug-in carries inside it go out with their licences.
install(FILES platform/ui/fonts/LICENSE-Liberation platform/ui/fonts/LICENSE-DejaVu DESTINATION ${CMAKE_INSTALL_DOCDIR}/fonts)
install(FILES frame/CheckDocumento.h frame/CheckCGC.h frame/CheckCPF.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarvelo/frame)
install(EXPORT TarveloTargets NAMESPACE Tarvelo:: DESTINATION ${TARVELO_CMAKE_DIR})

configure_package_config_file(cmake/TarveloConfig.cmake.in TarveloConfig.cmake INSTALL_DESTINATION ${TARVELO_CMAKE_DIR})
write_basic_package_version_file(TarveloConfigVersion.cmake COMPATIBILITY ExactVersion)
configure_file(cmake/tarvelo.pc.in tarvelo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/TarveloConfig.cmake ${PROJECT_BINARY_DIR}/TarveloConfigVersion.cmake
        DESTINATION ${TARVELO_CMAKE_DIR})
install(FILES ${PROJECT_BINARY_DIR}/tarvelo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
