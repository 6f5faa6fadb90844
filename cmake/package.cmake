# The Debian package of the library, the tools, their manual pages and the
# completion: `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh). Installed files are
# stripped by the package build.
set(CPACK_PACKAGE_NAME kvlwk3db)
set(CPACK_PACKAGE_VENDOR "kvlwk3db maintainers")
set(CPACK_PACKAGE_CONTACT "kvlwk3db maintainers <maintainers@users.noreply.c-seed-3460790b.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WK3 worksheet output engine and CSV-to-WK3 tools")
set(CPACK_PACKAGE_DESCRIPTION
    "An output engine that writes a data set as a WK3 worksheet, with wk3export (CSV or an\n exact data set to WK3) and wk3dump (the records or cells of a WK3 file).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
