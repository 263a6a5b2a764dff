# Writes a text for the Windows zip with CR LF line ends: the manual as
# plain text (MANUAL), or any other text as it is (FROM), with @NAME@ in it
# replaced by the zip's name where NAME gives one.  The target zip's
# documents are made by it (package/zip.cmake):
#
#   cmake -DMANUAL=arith.1 -DTEXT=arith.txt -P windows-text.cmake
#   cmake -DFROM=LICENSE -DTEXT=LICENSE.txt -P windows-text.cmake
#   cmake -DFROM=windows-readme.txt -DNAME=arith-<version>-win64 -DTEXT=README.txt -P windows-text.cmake

# With today's policies, so that "@NAME@" is those six characters.
cmake_minimum_required(VERSION 3.25)

if(DEFINED MANUAL)
	find_program(ARITH_GROFF groff REQUIRED)
	# Left-adjusted and unhyphenated, as plain text reads best in an
	# editor; ASCII without overstriking: no bold, underlining or escape
	# codes; one continuous page.
	file(READ "${MANUAL}" source)
	string(REGEX REPLACE "^(\\.TH [^\n]*\n)" "\\1.ad l\n" source "${source}")
	file(WRITE "${TEXT}.man" "${source}")
	execute_process(COMMAND ${ARITH_GROFF} -man -Tascii -P-c -P-b -P-u -P-o -rcR=1 -rHY=0 "${TEXT}.man"
		OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
	file(REMOVE "${TEXT}.man")
	# As the manual shows on a terminal, from the header that names it,
	# ARITH(1), to the footer that gives its version and date, without the
	# blank lines around them.
	string(STRIP "${text}" text)
	string(APPEND text "\n")
else()
	file(READ "${FROM}" text)
	if(DEFINED NAME)
		string(REPLACE "@NAME@" "${NAME}" text "${text}")
	endif()
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TEXT}" "${text}")
