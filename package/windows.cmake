# cpack: the zip for Windows users, arith-<version>-win64.zip, made in any
# build for Windows.  It holds one folder of the same name with arith.exe,
# LICENSE.txt, README.txt and the manual as plain text, arith.txt, and is
# reproducible as the Debian package is: every time in it is
# SOURCE_DATE_EPOCH, from the top entry of package/changelog unless the
# environment of cpack sets it (package/zip.cmake).
#
# Run with cmake -P, it renders the manual as plain text:
#   cmake -DMANUAL=arith.1 -DTEXT=arith.txt -P windows.cmake

if(CMAKE_SCRIPT_MODE_FILE)
	find_program(ARITH_GROFF groff REQUIRED)
	# ASCII without overstriking: no bold, underlining or escape codes.
	execute_process(COMMAND ${ARITH_GROFF} -man -Tascii -P-c -P-b -P-u -P-o "${MANUAL}"
		OUTPUT_FILE "${TEXT}" COMMAND_ERROR_IS_FATAL ANY)
	return()
endif()

add_custom_command(OUTPUT arith.txt
	COMMAND ${CMAKE_COMMAND} -DMANUAL=${PROJECT_SOURCE_DIR}/arith.1 -DTEXT=arith.txt
		-P ${CMAKE_CURRENT_LIST_FILE}
	DEPENDS arith.1 VERBATIM)
add_custom_target(arith_manual ALL DEPENDS arith.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES README.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_BINARY_DIR}/arith.txt DESTINATION .)

find_program(ARITH_DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(ARITH_DPKG_PARSECHANGELOG)
	execute_process(COMMAND ${ARITH_DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/package/changelog -S Timestamp
		OUTPUT_VARIABLE CPACK_ARITH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
	set(bits 64)
else()
	set(bits 32)
endif()
set(CPACK_PACKAGE_NAME arith)
set(CPACK_PACKAGE_VENDOR "arith maintainers")
set(CPACK_PACKAGE_FILE_NAME arith-${PROJECT_VERSION}-win${bits})
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Stripped by package/zip.cmake, where SOURCE_DATE_EPOCH is set: strip
# stamps a Windows program with the time it runs otherwise.
set(CPACK_ARITH_STRIP "${CMAKE_STRIP}")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip.cmake)
include(CPack)
