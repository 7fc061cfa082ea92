# `make package`: a Debian package of the installed tree (programs in /usr/lib/multiplication,
# the launcher in /usr/bin, the desktop entry, icon, manual page and documents in /usr/share),
# named multiplication_<version>_<architecture>.deb, the version being the project's.
set(PACKAGE_MAINTAINER "Multiplication maintainers <maintainers@users.noreply.c-seed-498e07b8.example>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME multiplication)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lessons and worksheets that teach school children to multiply")
set(CPACK_PACKAGE_DESCRIPTION
  "Six small full-screen programs that teach multiplication: times tables\n"
  "with rows of objects to count and a speed drill, long multiplication\n"
  "column by column, multiplying decimals, and worksheets with answer\n"
  "sheets for the teacher to print on the school's CUPS printer. Each\n"
  "child's last results are kept in a scores file that several machines\n"
  "may share.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages come from dpkg-shlibdeps; the worksheets' PDF typeface is
# found by name at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The desktop entry's "Class results" opens the report with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
