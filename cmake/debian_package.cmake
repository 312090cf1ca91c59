# The Debian package, built by cpack from this build tree (scripts/package-test.sh builds and
# checks it): the programs stripped, the engine library in the package's private folder
# /usr/lib/bramwick (the programs' RUNPATH points there), the resources, the desktop entry, the
# AppStream metadata, the icons, the manual pages, the copyright file and the changelog. The blank
# official forms are not shipped: the app takes them from the authority's site or a chosen folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bramwick)
set(CPACK_PACKAGE_VENDOR "Bramwick")
set(CPACK_PACKAGE_CONTACT "Bramwick <support@bramwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client cases and official IRCC forms for immigration consultants")
# The long description in lines of Debian's width; an empty line starts a paragraph.
set(CPACK_PACKAGE_DESCRIPTION "Bramwick keeps each client case as a folder on the local disk, holds every
applicant's data once, fills the official IMM 5257 (visitor visa) and
IMM 1295 (work permit) forms from that data and checks the filled form with
the form's own validation. No applicant data leaves the computer.

The package holds the desktop application, bramwick-cli for batch work over
a case archive, and bwengine, the form engine on the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What the libraries' own dependencies do not bring: Qt's platform plugins and its SVG plugins
# (the icons are SVG: without them they vanish or fall back); the CJK font and the icon theme the
# screens are drawn with, the desktop's opener of PDFs and folders (xdg-open), and the Chinese of
# Qt's own dialogs and buttons.
set(BW_DEBIAN_DEPENDS "libqt6svg6, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, adwaita-icon-theme, xdg-utils, qt6-translations-l10n")
# The shared-library dependencies come from dpkg-shlibdeps over the programs as built, run by
# the file below when cpack starts. CPack's own run (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would also
# add ldconfig calls for any library below /usr/lib, which a private folder does not want.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
configure_file(${CMAKE_SOURCE_DIR}/cmake/DebianDepends.cmake.in ${CMAKE_BINARY_DIR}/DebianDepends.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/DebianDepends.cmake INPUT ${CMAKE_BINARY_DIR}/DebianDepends.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/DebianDepends.cmake)
# The package's documents: the machine-readable copyright file and the changelog.
set(BW_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/bramwick)
install(FILES ${CMAKE_SOURCE_DIR}/Bramwick/packaging/copyright DESTINATION ${BW_DOCDIR})
bw_install_gzipped(${CMAKE_SOURCE_DIR}/Bramwick/packaging/changelog ${BW_DOCDIR})
include(CPack)
