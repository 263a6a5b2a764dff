# Makes the Windows zip from a staging install of the build, its bytes from
# the sources alone: modes 0644 but the program's 0755, every member dated
# SOURCE_DATE_EPOCH, and Info-ZIP's zip in UTC with no extra fields, the
# members in order of name.  Without the extra fields a zip holds a time as
# MS-DOS does: from 1980-01-01 00:00:00 on, in steps of two seconds.  So an
# earlier SOURCE_DATE_EPOCH dates every member 1980-01-01 00:00:00, and zip
# takes an odd second to the next even one.  A SOURCE_DATE_EPOCH past 2^32 -
# 1 seconds, which zip would wrap, is refused.  The target zip runs it:
#
#   cmake -DBUILD=folder -DNAME=arith-<version>-win64 -DSOURCE_DATE_EPOCH=seconds -P make-zip.cmake

set(zip "${BUILD}/${NAME}.zip")
set(work "${BUILD}/zip")
# Whatever fails on the way, no zip is left under the release name; nor
# is one of another version, made here before the changelog changed.
file(REMOVE_RECURSE "${work}")
string(REGEX REPLACE "^arith-[^-]+-" "arith-*-" pattern "${NAME}.zip")
include(${CMAKE_CURRENT_LIST_DIR}/remove-packages.cmake)
arith_remove_packages("${BUILD}" "${pattern}")

if(SOURCE_DATE_EPOCH STREQUAL "")
	message(FATAL_ERROR "arith: no zip made: its times come from SOURCE_DATE_EPOCH, which is empty; "
		"unset, it is the time of package/changelog's top entry")
endif()
if(NOT SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" OR SOURCE_DATE_EPOCH GREATER 4294967295)
	message(FATAL_ERROR "arith: no zip made: SOURCE_DATE_EPOCH is ${SOURCE_DATE_EPOCH}, not a whole number "
		"of seconds from 0 to 4294967295 (1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC)")
endif()
# 1980-01-01 00:00:00 UTC.
set(date "${SOURCE_DATE_EPOCH}")
if(date LESS 315532800)
	set(date 315532800)
endif()
find_program(ARITH_INFO_ZIP zip)
if(NOT ARITH_INFO_ZIP)
	message(FATAL_ERROR "arith: no zip made: it needs Info-ZIP's zip (Debian: apt-get install zip)")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${work}/${NAME}" OUTPUT_QUIET
	COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find "${NAME}" -type f WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE files
	OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" files "${files}")
list(SORT files)
foreach(file IN LISTS files)
	if(file MATCHES "\\.exe$")
		file(CHMOD "${work}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
			WORLD_READ WORLD_EXECUTE)
	else()
		file(CHMOD "${work}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
	endif()
endforeach()
execute_process(COMMAND touch -d "@${date}" ${files} WORKING_DIRECTORY "${work}"
	COMMAND_ERROR_IS_FATAL ANY)
list(JOIN files "\n" names)
file(WRITE "${work}/list" "${names}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC "${ARITH_INFO_ZIP}" -X -9 -q "${NAME}.zip" -@
	INPUT_FILE "${work}/list" WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${work}/${NAME}.zip" "${zip}")
message(STATUS "arith: made ${zip}")
