# `make package`: a Debian package of what `cmake --install` installs, under
# /usr. Its Depends come from what the programs link (dpkg-shlibdeps);
# korvane-build's 32-bit compiler and run-time library are recommended, since
# the programs themselves run without them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane maintainers <korvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "forms-and-database toolkit for the character screen")
set(CPACK_PACKAGE_DESCRIPTION
    "korvane designs data-entry forms on an 80x25 character screen and enters, searches, browses, updates, \
deletes, lists and prints records kept in B-tree index files and fixed-record data files. part writes a C program \
for the forms, which korvane-build compiles against the 32-bit runtime library; kvtool checks, dumps, loads, \
rebuilds and exports records (SQLite, PostgreSQL).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gcc-multilib, libtickit3:i386")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libtickit-dev, postgresql-client, sqlite3")
include(CPack)
