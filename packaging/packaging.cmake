# Installing on a Linux desktop, and the .deb that CPack builds from the same rules: the program,
# a launcher that starts it in the pupil's folder (~/Tallyquin), the menu entry and the icon.
include(GNUInstallDirs)

if(TARGET tallyquin)
  install(TARGETS tallyquin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/tallyquin-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tallyquin.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tallyquin.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# The teacher's tools, each with its launcher and its menu entry: the class report
# ("Итоги класса", written for ~/Tallyquin and opened) and the worksheets ("Листы заданий",
# written for the teacher's folder and opened).
foreach(tool tallyquin-report tallyquin-sheet)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/${tool}-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${tool}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyquin)
set(CPACK_PACKAGE_VENDOR "Tallyquin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arithmetic drill trainer for one pupil")
set(CPACK_PACKAGE_DESCRIPTION
    "One small window with Russian texts: problems of products and quotients joined by plus and\
 minus, answered and judged at once, timed and scored, with a results card per pupil.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tallyquin developers <tallyquin@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The Qt libraries (and with them the X11 platform plugin, which Debian ships in libqt6gui6)
# come from dpkg-shlibdeps, with the versions the binary was linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Russian catalogue, for the dialogs' standard buttons; it is a data package, so
# dpkg-shlibdeps cannot find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# xdg-utils: the class report's and the worksheets' menu entries open what they wrote with
# xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-dejavu-extra, xdg-utils")
include(CPack)

# The package's check: built from this build folder, unpacked into an empty root, its files in
# place and its dependencies named.
if(TALLYQUIN_TESTS AND TARGET tallyquin)
  add_test(NAME packaging.deb
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_deb.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging.deb PROPERTIES TIMEOUT 300)
endif()
