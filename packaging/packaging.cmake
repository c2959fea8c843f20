# Installing on a Linux desktop, and the .deb that CPack builds from the same rules: the program,
# a launcher that starts it in the pupil's folder, the menu entry and the icon; the class report
# with its launcher and entry; the launchers' common part and the class's folders in
# /etc/tallyquin/tallyquin.conf; the manual pages, the guide, the copyright file, the changelog
# and the AppStream metainfo.
include(GNUInstallDirs)
set(tq_packaging ${CMAKE_CURRENT_LIST_DIR})
set(tq_packaged ${CMAKE_BINARY_DIR}/packaging)

if(TARGET tallyquin)
  install(TARGETS tallyquin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(PROGRAMS ${tq_packaging}/tallyquin-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${tq_packaging}/tallyquin.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${tq_packaging}/tallyquin.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The same icon at the fixed sizes that menus and software centres look for, drawn from the
  # SVG at build time.
  find_program(TQ_RSVG_CONVERT rsvg-convert REQUIRED)
  set(tq_icons)
  foreach(size 48 64 128)
    set(png ${tq_packaged}/icons/${size}x${size}/tallyquin.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${tq_packaged}/icons/${size}x${size}
                       COMMAND ${TQ_RSVG_CONVERT} --width ${size} --height ${size} --format png
                               --output ${png} ${tq_packaging}/tallyquin.svg
                       DEPENDS ${tq_packaging}/tallyquin.svg VERBATIM)
    list(APPEND tq_icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(tq_icons ALL DEPENDS ${tq_icons})
  install(FILES ${tq_packaging}/localhost.tallyquin.tallyquin.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
# The teacher's tools, each with its launcher and its menu entry: the class report
# ("Итоги класса", written over the class's folders and opened) and the worksheets ("Листы заданий",
# written for the teacher's folder and opened).
foreach(tool tallyquin-report tallyquin-sheet)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(PROGRAMS ${tq_packaging}/${tool}-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${tq_packaging}/${tool}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
endforeach()
# The installed programs without the compilers' notes (.comment), as Debian strips them.
foreach(program tallyquin tallyquin-report tallyquin-sheet)
  if(TARGET ${program} AND CMAKE_OBJCOPY)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section .comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endforeach()

# The pupil's own results («Мои результаты»): the class report's page of the pupil's folder.
if(TARGET tallyquin-report)
  install(PROGRAMS ${tq_packaging}/tallyquin-results-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${tq_packaging}/tallyquin-results.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
# The sheets of the pupils' own mistakes («Работа над ошибками»), for the class's folders as the
# report finds them.
if(TARGET tallyquin-report AND TARGET tallyquin-sheet)
  install(PROGRAMS ${tq_packaging}/tallyquin-mistakes-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${tq_packaging}/tallyquin-mistakes.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
# What the launchers read: their common part, with the version, and the system's file of
# the class's folders. The file goes to /etc whatever the prefix, as the launchers read it
# there; it is a component of its own, so that an install under ~/.local can leave it out.
configure_file(${tq_packaging}/launch-conf.sh.in ${tq_packaged}/launch-conf.sh @ONLY)
install(FILES ${tq_packaged}/launch-conf.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/tallyquin)
install(FILES ${tq_packaging}/tallyquin.conf DESTINATION /etc/tallyquin COMPONENT conffile)

# The manual pages and the changelog, compressed as Debian's policy asks (gzip -9, no name or
# time stamp inside, so that the package is the same whenever it is built).
set(tq_compressed)
foreach(page tallyquin tallyquin-launch tallyquin-report tallyquin-report-launch tallyquin-sheet
             tallyquin-sheet-launch tallyquin-results-launch tallyquin-mistakes-launch)
  list(APPEND tq_compressed man/${page}.1)
endforeach()
list(APPEND tq_compressed changelog)
set(tq_gz_files)
foreach(file ${tq_compressed})
  add_custom_command(OUTPUT ${tq_packaged}/${file}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${tq_packaged}/man
                     COMMAND gzip -9n -c ${tq_packaging}/${file} > ${tq_packaged}/${file}.gz
                     DEPENDS ${tq_packaging}/${file} VERBATIM)
  list(APPEND tq_gz_files ${tq_packaged}/${file}.gz)
endforeach()
add_custom_target(tq_compressed_docs ALL DEPENDS ${tq_gz_files})
# The guide in the documentation folder, as pages a browser opens: the README's part for the
# pupil and the teacher (Russian) and the setting up of a class, made from the README at build
# time by the project's own small converter, so that they never fall behind it.
if(TARGET tallyquin)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(tq_guides)
  foreach(guide "pupil-and-teacher|Ученику и учителю|ru" "setting-up-a-class|Setting up a class|en")
    string(REPLACE "|" ";" guide "${guide}")
    list(GET guide 0 name)
    list(GET guide 1 title)
    list(GET guide 2 lang)
    add_custom_command(OUTPUT ${tq_packaged}/doc/${name}.html
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${tq_packaged}/doc
                       COMMAND ${Python3_EXECUTABLE} ${tq_packaging}/guide_html.py
                               ${PROJECT_SOURCE_DIR}/README.md ${title} ${lang}
                               ${tq_packaged}/doc/${name}.html
                       DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${tq_packaging}/guide_html.py VERBATIM)
    list(APPEND tq_guides ${tq_packaged}/doc/${name}.html)
  endforeach()
  add_custom_target(tq_guides ALL DEPENDS ${tq_guides})
  install(FILES ${tq_guides} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallyquin)
  # Registered with doc-base, so that documentation browsers list the pages.
  install(FILES ${tq_packaging}/doc-base/tallyquin-pupil-and-teacher
                ${tq_packaging}/doc-base/tallyquin-setting-up-a-class
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base)
endif()

list(FILTER tq_gz_files INCLUDE REGEX "/man/")
install(FILES ${tq_gz_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${tq_packaged}/changelog.gz ${tq_packaging}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallyquin)
install(FILES ${tq_packaging}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tallyquin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyquin)
set(CPACK_PACKAGE_VENDOR "Tallyquin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arithmetic drill trainer for one pupil")
# The long description in lines of at most 80 characters, as Debian's tools show it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "One small window with Russian texts: problems of products and quotients\n"
       "joined by plus and minus, answered and judged at once, timed and scored,\n"
       "with a results card per pupil, and a class report for the teacher.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tallyquin developers <tallyquin@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# /etc/tallyquin/tallyquin.conf is the package's conffile: an upgrade keeps the school's lines.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${tq_packaging}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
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
# place and its dependencies named. Only a build with the flags the package ships with: a
# sanitizer build's programs are never packaged, and lintian rightly finds them unhardened.
if(TALLYQUIN_TESTS AND TARGET tallyquin AND NOT TALLYQUIN_SANITIZE)
  add_test(NAME packaging.deb
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_deb.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging.deb PROPERTIES TIMEOUT 300 LABELS logic)
endif()
if(TALLYQUIN_TESTS AND TARGET tallyquin)
  # The launchers' reading of tallyquin.conf, a table of files.
  add_test(NAME packaging.launch_conf
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/launch_conf_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging.launch_conf PROPERTIES TIMEOUT 60 LABELS logic)
  # The launchers where they cannot do their job: no display, no viewer; a table of cases.
  add_test(NAME packaging.launch_failures
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/launch_failures_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging.launch_failures PROPERTIES TIMEOUT 60 LABELS logic)
  # The guide's pages made from the README: the converter on small pieces and on the README.
  add_test(NAME packaging.guide_html
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/guide_html_test.py
                   ${PROJECT_SOURCE_DIR}/README.md)
  set_tests_properties(packaging.guide_html PROPERTIES TIMEOUT 60 LABELS logic)
  # A class of two pupils and a teacher, as local users, through the installed launchers.
  add_test(NAME packaging.class_folders
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/class_folders_test.sh ${CMAKE_BINARY_DIR})
  # It makes and removes users of the machine: a reliability check, not a logic test.
  set_tests_properties(packaging.class_folders PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
                       LABELS reliability)
  # A teacher's day in that class: the class's settings, the report by login, the sheets.
  add_test(NAME packaging.teacher_day
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/teacher_day_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging.teacher_day PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
                       LABELS reliability)
endif()
