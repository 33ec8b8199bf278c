# What `cmake --install` puts in place: the program, its modules, the manual page made from
# its --help, the desktop entry and the icon made from the title picture. CPack makes the
# Debian package from the same rules.
set(UNCHAINED_MAN_PAGE ${CMAKE_BINARY_DIR}/unchained.6.gz)
add_custom_command(OUTPUT ${UNCHAINED_MAN_PAGE}
  COMMAND ${DATA_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_manpage.py $<TARGET_FILE:unchained> ${UNCHAINED_MAN_PAGE}
  DEPENDS unchained ${CMAKE_SOURCE_DIR}/tools/make_manpage.py
  COMMENT "Making the manual page from --help")
set(UNCHAINED_ICON_SIZE 256)
set(UNCHAINED_ICON ${CMAKE_BINARY_DIR}/unchained.png)
add_custom_command(OUTPUT ${UNCHAINED_ICON}
  COMMAND ${DATA_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_icon.py ${CMAKE_SOURCE_DIR}/src/data/title_picture.pcx
          ${UNCHAINED_ICON_SIZE} ${UNCHAINED_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/src/data/title_picture.pcx ${CMAKE_SOURCE_DIR}/tools/make_icon.py
  COMMENT "Making the icon from the title picture")
add_custom_target(unchained_install_files ALL DEPENDS ${UNCHAINED_MAN_PAGE} ${UNCHAINED_ICON})

set(UNCHAINED_MODULES unchained_video unchained_webp)
if(TARGET unchained_window)
  list(PREPEND UNCHAINED_MODULES unchained_window)
endif()
install(TARGETS unchained RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${UNCHAINED_MODULES} LIBRARY DESTINATION ${UNCHAINED_MODULE_INSTALL_DIR})
install(FILES ${UNCHAINED_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/dist/unchained.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${UNCHAINED_ICON}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${UNCHAINED_ICON_SIZE}x${UNCHAINED_ICON_SIZE}/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME unchained)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A 1990s VGA demo show on an emulated PC")
set(CPACK_PACKAGE_DESCRIPTION
    "It plays in a window at the show's own refresh rate, or headless into a frame log, PNG shots and H.264 video.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The unchained project")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Debian 12's names for what the program and its modules link.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libpng16-16, libsdl2-2.0-0, libx11-6, libxext6, libavcodec59, libavformat59, libavutil57")
endif()
include(CPack)
