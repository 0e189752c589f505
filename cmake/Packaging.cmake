# What a user installs, made with CPack:
#   Windows build   orvane-<version>-win64.zip: orvane.exe, README (plain text), LICENSE
#   Linux Qt build  orvane_<version>_amd64.deb: the program, its menu entry, icons, AppStream
#                   data, manual page, copyright and changelog
# The version is the project's (CMakeLists.txt); the files the packages add are in packaging/.
# With ORVANE_PACKAGE_WIN64 on, a Linux build also cross-builds the Windows program in its
# win64/ folder, so that one build tree (the `package` preset) makes both packages.
option(ORVANE_PACKAGE_WIN64 "Also cross-build the Windows program in win64/ for its ZIP" OFF)

# The release's date and the project's address, used by the manual page, the AppStream data
# and the Debian changelog; change them together with the version.
set(ORVANE_RELEASE_DATE "2026-12-18")
set(ORVANE_RELEASE_DATE_DEBIAN "Fri, 18 Dec 2026 12:00:00 +0000")
# The same instant in seconds since 1970 (date -u -d "2026-12-18 12:00" +%s): the packages'
# file times when they are made outside a git checkout.
set(ORVANE_RELEASE_EPOCH 1797595200)
set(ORVANE_HOMEPAGE "https://orvane.org")
set(ORVANE_CONTACT "developers@orvane.org")
set(ORVANE_APP_ID "org.orvane.Orvane")

set(ORVANE_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")
set(CPACK_PACKAGE_NAME orvane)
# All four parts: CPack would otherwise drop the fourth.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Orvane developers")
set(CPACK_PACKAGE_CONTACT "Orvane developers <${ORVANE_CONTACT}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVANE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename a batch of photos to a header and a serial number")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
# Directories in the packages are rwxr-xr-x whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Reproducible packages: file times from SOURCE_DATE_EPOCH, or from the last commit.
configure_file(cmake/CPackReproducible.cmake.in
    "${CMAKE_BINARY_DIR}/CPackReproducible.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackReproducible.cmake")

if(WIN32)
    if(NOT TARGET orvane)
        return()
    endif()
    # The ZIP holds the program and two texts at its root: unpacked anywhere, it runs. The
    # README is written for the one who unpacked it (packaging/win64/README.txt.in), with
    # Windows line ends and a byte order mark, so that every editor there shows the UTF-8
    # text as it is (Notepad before 2019 reads a file without one in the ANSI code page).
    file(READ packaging/win64/README.txt.in ORVANE_README)
    string(ASCII 239 187 191 ORVANE_BOM)
    file(CONFIGURE OUTPUT "${ORVANE_PACKAGING_DIR}/README" CONTENT "${ORVANE_BOM}${ORVANE_README}"
        @ONLY NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/win64/README.txt.in)
    configure_file(LICENSE "${ORVANE_PACKAGING_DIR}/LICENSE" @ONLY NEWLINE_STYLE CRLF)

    install(TARGETS orvane RUNTIME DESTINATION .)
    install(FILES "${ORVANE_PACKAGING_DIR}/README" "${ORVANE_PACKAGING_DIR}/LICENSE"
        DESTINATION .)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "orvane-${PROJECT_VERSION}-win64")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    include(CPack)
    return()
endif()

if(ORVANE_PACKAGE_WIN64)
    include(ExternalProject)
    ExternalProject_Add(orvane_win64
        SOURCE_DIR "${CMAKE_SOURCE_DIR}"
        BINARY_DIR "${CMAKE_BINARY_DIR}/win64"
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
            -DCMAKE_BUILD_TYPE=Release
            -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF -DORVANE_FUZZ=OFF
        INSTALL_COMMAND ""
        # The sources are this project's own: let the inner build decide what is out of date.
        BUILD_ALWAYS ON)
endif()

if(NOT TARGET orvane)
    if(ORVANE_PACKAGE_WIN64)
        message(FATAL_ERROR "The Debian package needs the Qt program: configure with ORVANE_QT=ON.")
    endif()
    return()
endif()

include(GNUInstallDirs)
find_program(ORVANE_GZIP gzip REQUIRED)

# Texts that carry the version or the date.
configure_file(packaging/linux/${ORVANE_APP_ID}.metainfo.xml.in
    "${ORVANE_PACKAGING_DIR}/${ORVANE_APP_ID}.metainfo.xml" @ONLY)
configure_file(packaging/linux/orvane.1.in "${ORVANE_PACKAGING_DIR}/orvane.1" @ONLY)
# The package has no Debian revision of its own (it is native), so its changelog is
# changelog.gz.
configure_file(packaging/linux/changelog.in "${ORVANE_PACKAGING_DIR}/changelog" @ONLY)

# Debian's copyright file carries the licence text of LICENSE as an indented paragraph.
file(READ LICENSE ORVANE_LICENSE_TEXT)
string(FIND "${ORVANE_LICENSE_TEXT}" "Permission is hereby granted" ORVANE_LICENSE_START)
string(SUBSTRING "${ORVANE_LICENSE_TEXT}" ${ORVANE_LICENSE_START} -1 ORVANE_LICENSE_TEXT)
string(STRIP "${ORVANE_LICENSE_TEXT}" ORVANE_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" ORVANE_LICENSE_TEXT "${ORVANE_LICENSE_TEXT}")
string(REPLACE "\n" "\n " ORVANE_LICENSE_PARAGRAPH " ${ORVANE_LICENSE_TEXT}")
configure_file(packaging/linux/copyright.in "${ORVANE_PACKAGING_DIR}/copyright" @ONLY)

# Manual pages and changelogs go compressed, without a time stamp, so builds are the same.
set(ORVANE_GZIPPED)
foreach(text orvane.1 changelog)
    add_custom_command(
        OUTPUT "${ORVANE_PACKAGING_DIR}/${text}.gz"
        COMMAND "${ORVANE_GZIP}" -9 -n -c "${ORVANE_PACKAGING_DIR}/${text}"
                > "${ORVANE_PACKAGING_DIR}/${text}.gz"
        DEPENDS "${ORVANE_PACKAGING_DIR}/${text}"
        VERBATIM)
    list(APPEND ORVANE_GZIPPED "${ORVANE_PACKAGING_DIR}/${text}.gz")
endforeach()
add_custom_target(orvane_package_texts ALL DEPENDS ${ORVANE_GZIPPED})

set(ORVANE_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/orvane")
install(TARGETS orvane RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# A stripped install also drops the compilers' notes (.comment, .note), as Debian's own
# packages do; plain strip keeps them.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvane\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES packaging/linux/${ORVANE_APP_ID}.desktop
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES "${ORVANE_PACKAGING_DIR}/${ORVANE_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
foreach(size 16 32 48 64 128 256)
    install(FILES packaging/icons/${size}x${size}/${ORVANE_APP_ID}.png
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${ORVANE_PACKAGING_DIR}/orvane.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${ORVANE_PACKAGING_DIR}/copyright" "${ORVANE_PACKAGING_DIR}/changelog.gz"
    DESTINATION "${ORVANE_DOCDIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Japanese texts need a CJK font the libraries do not pull in: either of the
# two faces the window asks for after the template's own (IPAPGothic, Noto Sans CJK JP).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
# The window's Wayland frame goes through one of Qt's platform interfaces that keep no binary
# compatibility from one Qt release to the next (platform/toolkit/qt/frame_qt.cpp): the
# package wants the release it was built with. Debian's Qt names it by a virtual package that
# its core library provides, and the name differs from one Debian release to the next
# (qt6-base-abi on Debian 12, qt6-base-private-abi from Debian 13 on), so it is read from the
# package that holds the Qt library this build links to.
if(TARGET Qt6::Core)
    get_target_property(ORVANE_QT_CORE Qt6::Core LOCATION)
    get_filename_component(ORVANE_QT_CORE "${ORVANE_QT_CORE}" REALPATH)
    find_program(ORVANE_DPKG_QUERY dpkg-query)
    set(ORVANE_QT_ABI "")
    if(ORVANE_DPKG_QUERY)
        execute_process(COMMAND "${ORVANE_DPKG_QUERY}" -S "${ORVANE_QT_CORE}"
            OUTPUT_VARIABLE ORVANE_QT_CORE_PACKAGE ERROR_QUIET RESULT_VARIABLE ORVANE_QUERIED)
        if(ORVANE_QUERIED EQUAL 0 AND ORVANE_QT_CORE_PACKAGE MATCHES "^([^:,]+)")
            execute_process(COMMAND "${ORVANE_DPKG_QUERY}" -W "-f=\${Provides}"
                "${CMAKE_MATCH_1}" OUTPUT_VARIABLE ORVANE_QT_PROVIDES ERROR_QUIET)
            if(ORVANE_QT_PROVIDES MATCHES "(qt6-base-private-abi \\(= [^)]+\\))")
                set(ORVANE_QT_ABI "${CMAKE_MATCH_1}")
            elseif(ORVANE_QT_PROVIDES MATCHES "(qt6-base-abi \\(= [^)]+\\))")
                set(ORVANE_QT_ABI "${CMAKE_MATCH_1}")
            endif()
        endif()
    endif()
    if(ORVANE_QT_ABI)
        string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${ORVANE_QT_ABI}")
    else()
        message(WARNING "No Debian package of ${ORVANE_QT_CORE} names its Qt release "
            "(qt6-base-private-abi or qt6-base-abi): the Debian package made here does not ask "
            "for the Qt release it was built with.")
    endif()
endif()
# Qt's Wayland platform plugin: without it the program runs through XWayland there. Qt's
# translations give the file picker its Japanese labels; without them it works the same with
# English ones, so they are recommended, not required (another package's Recommends brought
# them before, which an install without recommendations does not follow).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvane renames a batch of files in one folder, typically photographs, to a
header text, a zero-padded serial number and an extension (trip0000.jpg,
trip0001.jpg, ...), or copies them under those names into another folder, or
changes only their extension. It is one window: pick the files, type a header
and a start number, and start the change.

A rename never overwrites a file: the first name that is taken stops the run
and says so.")
include(CPack)
