# The Debian packages: kvlwk3db, the libraries, the tools, their manual pages
# and the completion; kvlwk3db-dev, what a C or C++ program is built with (the
# header, the link name, the pkg-config file, the CMake package, kvlwk3(3)).
# `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (scripts/package.sh). Installed files are stripped, manual pages compressed,
# and each package has its copyright file.
set(CPACK_PACKAGE_NAME kvlwk3db)
set(CPACK_PACKAGE_VENDOR "kvlwk3db maintainers")
set(CPACK_PACKAGE_CONTACT "kvlwk3db maintainers <maintainers@users.noreply.c-seed-3460790b.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WK3 worksheet output engine, CSV-to-WK3 tools and C API")
set(CPACK_PACKAGE_DESCRIPTION
    "An output engine that writes a data set as a WK3 worksheet, with wk3export\n(CSV or an exact data set to WK3) and wk3dump (the records or cells of a WK3\nfile).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kvlwk3db)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME kvlwk3db-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "kvlwk3db (= ${PROJECT_VERSION})")
# Debian puts the one summary above each package's own description.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION}\nThe C API's library, libkvlwk3write, writes worksheets from a program.")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "The development files of the C API: the header, the link name of\nlibkvlwk3write, its pkg-config file (kvlwk3write), its CMake package\n(kvlwk3::write) and its manual page, kvlwk3(3).")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(_debian ${CMAKE_CURRENT_LIST_DIR}/debian)
# The ldconfig trigger instead of the calls CPack writes into maintainer
# scripts of its own unless it is given some: these do nothing.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${_debian}/triggers ${_debian}/postinst
                                               ${_debian}/postrm)
set(CPACK_PRE_BUILD_SCRIPTS ${_debian}/compress.cmake)

# What Debian wants in each package beside the files themselves (package.sh
# asks for them; a plain install has no use for them).
option(WK3_DEBIAN_FILES "Install each Debian package's copyright, changelog and lintian overrides" OFF)
if(WK3_DEBIAN_FILES)
    # A native package's changelog, in Debian's form; CHANGELOG.md says what changed.
    string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE ${CMAKE_BINARY_DIR}/debian/changelog
         "kvlwk3db (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}: see CHANGELOG.md (in kvlwk3db's documentation).\n\n"
         " -- ${CPACK_PACKAGE_CONTACT}  ${_date}\n")
    foreach(_component runtime dev)
        string(TOUPPER ${_component} _upper)
        set(_doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${_upper}_PACKAGE_NAME})
        install(FILES ${_debian}/copyright ${CMAKE_BINARY_DIR}/debian/changelog
                DESTINATION ${_doc} COMPONENT ${_component})
    endforeach()
    install(FILES ${_debian}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME kvlwk3db COMPONENT runtime)
endif()
include(CPack)
