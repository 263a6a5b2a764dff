# cpack: the zip for Windows users, arith-<version>-win64.zip, made in any
# build for Windows.  It holds one folder of the same name with arith.exe,
# the very file that the build's IEEE 754 check and the suite run, and its
# documents as Windows text, each line ending in CR LF: README.txt, written
# for Windows users, LICENSE.txt and the manual as plain text, arith.txt.
# It is reproducible as the Debian package is: every time in it is
# SOURCE_DATE_EPOCH, from the top entry of package/changelog unless the
# environment of cpack sets it (package/zip.cmake).
#
# Run with cmake -P, it writes one of those documents:
#   cmake -DFROM=LICENSE -DTEXT=LICENSE.txt -P windows.cmake    a text as it is
#   cmake -DMANUAL=arith.1 -DTEXT=arith.txt -P windows.cmake    the manual

if(CMAKE_SCRIPT_MODE_FILE)
	if(DEFINED MANUAL)
		find_program(ARITH_GROFF groff REQUIRED)
		# Left-adjusted and unhyphenated, as plain text reads best in an
		# editor; ASCII without overstriking: no bold, underlining or
		# escape codes; one continuous page.
		file(READ "${MANUAL}" source)
		string(REGEX REPLACE "^(\\.TH [^\n]*\n)" "\\1.ad l\n" source "${source}")
		file(WRITE "${TEXT}.man" "${source}")
		execute_process(COMMAND ${ARITH_GROFF} -man -Tascii -P-c -P-b -P-u -P-o -rcR=1 -rHY=0 "${TEXT}.man"
			OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
		file(REMOVE "${TEXT}.man")
		# Without the page's header and footer, its first and last lines.
		string(STRIP "${text}" text)
		string(FIND "${text}" "\n" header_end)
		string(FIND "${text}" "\n" footer_start REVERSE)
		math(EXPR length "${footer_start} - ${header_end}")
		string(SUBSTRING "${text}" ${header_end} ${length} text)
		string(STRIP "${text}" text)
		string(APPEND text "\n")
	else()
		file(READ "${FROM}" text)
	endif()
	string(REPLACE "\n" "\r\n" text "${text}")
	file(WRITE "${TEXT}" "${text}")
	return()
endif()

set(script ${CMAKE_CURRENT_LIST_FILE})
add_custom_command(OUTPUT arith.txt
	COMMAND ${CMAKE_COMMAND} -DMANUAL=${PROJECT_SOURCE_DIR}/arith.1 -DTEXT=arith.txt -P ${script}
	DEPENDS arith.1 ${script} VERBATIM)
add_custom_command(OUTPUT README.txt
	COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt -DTEXT=README.txt -P ${script}
	DEPENDS ${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${script} VERBATIM)
add_custom_command(OUTPUT LICENSE.txt
	COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR}/LICENSE -DTEXT=LICENSE.txt -P ${script}
	DEPENDS LICENSE ${script} VERBATIM)
add_custom_target(arith_windows_documents ALL DEPENDS arith.txt README.txt LICENSE.txt)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/arith.txt
	DESTINATION .)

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
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip.cmake)
include(CPack)
