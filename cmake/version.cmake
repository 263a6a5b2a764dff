# What the top entry of package/changelog gives the build, included before
# project(): the version, ARITH_VERSION, which the manual's .TH line must
# name too, with the entry's date; and ARITH_SOURCE_DATE_EPOCH, every time
# in the packages, which is the environment's SOURCE_DATE_EPOCH or else the
# entry's date, as dpkg-parsechangelog reads it (empty without it: no zip is
# made then).  A change to either file configures the next build afresh, so
# that what it makes and checks is always of the files as they are.

get_filename_component(ARITH_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/../package/changelog ABSOLUTE)
get_filename_component(ARITH_MANUAL ${CMAKE_CURRENT_LIST_DIR}/../arith.1 ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARITH_CHANGELOG} ${ARITH_MANUAL})

# The changelog is UTF-8 text, as Debian's tools read it: a maintainer's
# name may hold any letter.  Read whole, as bytes, its lines are split at
# line feeds only.
file(READ ${ARITH_CHANGELOG} changelog)
string(REGEX MATCH "^[^\n]*" top "${changelog}")
if(NOT top MATCHES "^arith \\(([^)]*)\\) ")
	message(FATAL_ERROR "package/changelog does not begin with an entry of arith: ${top}")
endif()
# project() takes three numbers, and so the changelog's version is of that
# form alone: no epoch, revision or "~rc1", though dpkg would read them.
set(ARITH_VERSION ${CMAKE_MATCH_1})
if(NOT ARITH_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
	message(FATAL_ERROR "package/changelog: the top entry's version, ${ARITH_VERSION}, is not one that the build "
		"takes: three whole numbers with dots between them, as 1.0.9")
endif()

# The entry's date, as its trailer line gives it, for the manual's.
string(REGEX MATCH "\n -- [^\n]*" trailer "${changelog}")
string(STRIP "${trailer}" trailer)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
	message(FATAL_ERROR "package/changelog: the top entry's trailer line gives no date: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
	message(FATAL_ERROR "package/changelog: the top entry's trailer line names no month: ${trailer}")
endif()
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
set(date ${year}-${month}-${day})

# Where Debian's own reader is at hand, it must read the same version.
find_program(ARITH_DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(ARITH_DPKG_PARSECHANGELOG)
	execute_process(COMMAND ${ARITH_DPKG_PARSECHANGELOG} -l ${ARITH_CHANGELOG} -S Version
		OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	if(NOT version STREQUAL ARITH_VERSION)
		message(FATAL_ERROR "package/changelog: dpkg-parsechangelog reads version ${version}, the build ${ARITH_VERSION}")
	endif()
endif()

# The manual's .TH line names the version and the date, compared as text.
file(STRINGS ${ARITH_MANUAL} th REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT th MATCHES "^\\.TH [^ ]+ [^ ]+ \"?([^ \"]*)\"? \"([^\"]*)\"")
	message(FATAL_ERROR "arith.1 has no .TH line with a date and a source: ${th}")
endif()
set(th_date "${CMAKE_MATCH_1}")
set(th_source "${CMAKE_MATCH_2}")
if(NOT th_source STREQUAL "arith ${ARITH_VERSION}")
	message(FATAL_ERROR "arith.1 does not say version ${ARITH_VERSION}, the changelog's, on its .TH line: ${th}")
endif()
if(NOT th_date STREQUAL date)
	message(FATAL_ERROR "arith.1 is not dated ${date}, the changelog's top entry's date, on its .TH line: ${th}")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
	set(ARITH_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
	set(ARITH_SOURCE_DATE_EPOCH "")
	if(ARITH_DPKG_PARSECHANGELOG)
		execute_process(COMMAND ${ARITH_DPKG_PARSECHANGELOG} -l ${ARITH_CHANGELOG} -S Timestamp
			OUTPUT_VARIABLE ARITH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	endif()
endif()
# Kept in the cache, where CI reads it.
set(ARITH_SOURCE_DATE_EPOCH "${ARITH_SOURCE_DATE_EPOCH}" CACHE INTERNAL "Every time in the packages")
