# What the top entry of package/changelog gives the build, included before
# project(): the version, ARITH_VERSION, which the manual's .TH line must
# name too; and ARITH_SOURCE_DATE_EPOCH, every time in the packages, which
# is the environment's SOURCE_DATE_EPOCH or else the entry's date, as
# dpkg-parsechangelog reads it (empty without it: no zip is made then).

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^arith \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
	message(FATAL_ERROR "package/changelog does not begin with an entry of arith's version: ${top}")
endif()
set(ARITH_VERSION ${CMAKE_MATCH_1})

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../arith.1 th REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT th MATCHES "\"arith ${ARITH_VERSION}\"")
	message(FATAL_ERROR "arith.1 does not say version ${ARITH_VERSION}, the changelog's, on its .TH line: ${th}")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
	set(ARITH_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
	set(ARITH_SOURCE_DATE_EPOCH "")
	find_program(ARITH_DPKG_PARSECHANGELOG dpkg-parsechangelog)
	if(ARITH_DPKG_PARSECHANGELOG)
		execute_process(COMMAND ${ARITH_DPKG_PARSECHANGELOG} -l ${CMAKE_CURRENT_LIST_DIR}/changelog -S Timestamp
			OUTPUT_VARIABLE ARITH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	endif()
endif()
# Kept in the cache, where CI reads it.
set(ARITH_SOURCE_DATE_EPOCH "${ARITH_SOURCE_DATE_EPOCH}" CACHE INTERNAL "Every time in the packages")
