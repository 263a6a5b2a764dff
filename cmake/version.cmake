# What the top entry of package/changelog gives the build, read before
# project(): ARITH_VERSION, and ARITH_SOURCE_DATE_EPOCH, every time in the
# packages (the environment's SOURCE_DATE_EPOCH, or else the entry's time).
# The manual's .TH line must name the same version and date.

get_filename_component(ARITH_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/../package/changelog ABSOLUTE)
get_filename_component(ARITH_MANUAL ${CMAKE_CURRENT_LIST_DIR}/../arith.1 ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARITH_CHANGELOG} ${ARITH_MANUAL})

# Read as bytes, split at line feeds: a maintainer's name may hold any
# letter.  The top entry ends at its trailer line.
file(READ ${ARITH_CHANGELOG} changelog)
string(REGEX MATCH "^[^\n]*" top "${changelog}")
string(REGEX MATCH "\n -- [^\n]*" trailer "${changelog}")
string(STRIP "${trailer}" trailer)

# Three numbers: CMakeLists.txt appends a fourth, 0, for Windows' version
# resource, which holds each in 16 bits.
if(NOT top MATCHES "^arith \\(([^)]*)\\) ")
	message(FATAL_ERROR "package/changelog does not begin with an entry of arith: ${top}")
endif()
set(ARITH_VERSION ${CMAKE_MATCH_1})
if(NOT ARITH_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" OR CMAKE_MATCH_1 GREATER 65535
		OR CMAKE_MATCH_2 GREATER 65535 OR CMAKE_MATCH_3 GREATER 65535)
	message(FATAL_ERROR "package/changelog: the top entry's version, ${ARITH_VERSION}, is not one that the build "
		"takes: three whole numbers from 0 to 65535 with dots between them, as 1.0.9")
endif()

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) \
([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
	message(FATAL_ERROR "package/changelog: the top entry's trailer line gives no date as Debian writes it "
		"(Sat, 26 Dec 2026 10:00:00 +0000): ${trailer}")
endif()
list(FIND months ${CMAKE_MATCH_2} month)
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(hour ${CMAKE_MATCH_4})
set(minute ${CMAKE_MATCH_5})
set(second ${CMAKE_MATCH_6})
set(sign ${CMAKE_MATCH_7})
set(zone_hours ${CMAKE_MATCH_8})
set(zone_minutes ${CMAKE_MATCH_9})
if(month LESS 0)
	message(FATAL_ERROR "package/changelog: the top entry's trailer line names no month: ${trailer}")
endif()
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" mm ${month})
string(REGEX REPLACE "^([0-9])$" "0\\1" dd ${day})
set(date ${year}-${mm}-${dd})

# The manual's .TH line names the version and the date, compared as text.
file(STRINGS ${ARITH_MANUAL} th REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT th MATCHES "^\\.TH [^ ]+ [^ ]+ \"?([^ \"]*)\"? \"([^\"]*)\"")
	message(FATAL_ERROR "arith.1 has no .TH line with a date and a source: ${th}")
endif()
if(NOT CMAKE_MATCH_2 STREQUAL "arith ${ARITH_VERSION}")
	message(FATAL_ERROR "arith.1 does not say version ${ARITH_VERSION}, the changelog's, on its .TH line: ${th}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL date)
	message(FATAL_ERROR "arith.1 is not dated ${date}, the changelog's top entry's date, on its .TH line: ${th}")
endif()

# The trailer's time in seconds since 1970 (UTC), by the proleptic
# Gregorian calendar's count of days from a year that begins in March.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
	set(ARITH_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
	set(y ${year})
	if(month LESS_EQUAL 2)
		math(EXPR y "${y} - 1")
		math(EXPR m "${month} + 9")
	else()
		math(EXPR m "${month} - 3")
	endif()
	math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${day} - 1 - 719468")
	math(EXPR ARITH_SOURCE_DATE_EPOCH
		"${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - (${sign}1) * (${zone_hours} * 3600 + ${zone_minutes} * 60)")
endif()
# Kept in the cache, where CI reads it.
set(ARITH_SOURCE_DATE_EPOCH "${ARITH_SOURCE_DATE_EPOCH}" CACHE INTERNAL "Every time in the packages")
