# Run by CPack once it has made the zip, to make it again with Info-ZIP so
# that its bytes depend on the sources alone.  CPack's archive takes each
# member's time from the file (and writes it in local time, as zip's DOS
# times are), its mode from the build's umask and its owner from the user.
# Here every file is 0644, the program 0755, every time SOURCE_DATE_EPOCH
# (from the changelog's top entry unless the environment of cpack sets it),
# written in UTC; the members go in by name, with no owner or extra times.
# CPack's own zip is removed first, so that whatever fails here, and
# whatever CPack says then, no zip is left under the release name.
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
	set(tree "${CPACK_TOPLEVEL_DIRECTORY}/reproducible")
	file(REMOVE_RECURSE "${tree}" "${tree}.zip")
	file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${tree}")
	file(REMOVE "${zip}")

	if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
		if(NOT CPACK_ARITH_SOURCE_DATE_EPOCH)
			message(FATAL_ERROR "arith: no zip made: its times come from SOURCE_DATE_EPOCH, or from "
				"package/changelog with dpkg-parsechangelog (Debian: apt-get install dpkg-dev)")
		endif()
		set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ARITH_SOURCE_DATE_EPOCH}")
	endif()
	find_program(ARITH_INFO_ZIP zip)
	if(NOT ARITH_INFO_ZIP)
		message(FATAL_ERROR "arith: no zip made: it needs Info-ZIP's zip (Debian: apt-get install zip)")
	endif()

	file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
	list(SORT files)
	foreach(file IN LISTS files)
		if(file MATCHES "\\.exe$")
			file(CHMOD "${tree}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
				GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
		else()
			file(CHMOD "${tree}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
		endif()
		execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" "${tree}/${file}" COMMAND_ERROR_IS_FATAL ANY)
	endforeach()
	list(JOIN files "\n" names)
	file(WRITE "${tree}.list" "${names}\n")
	execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC "${ARITH_INFO_ZIP}" -X -9 -q "${tree}.zip" -@
		INPUT_FILE "${tree}.list" WORKING_DIRECTORY "${tree}" COMMAND_ERROR_IS_FATAL ANY)
	file(RENAME "${tree}.zip" "${zip}")
	file(REMOVE_RECURSE "${tree}" "${tree}.list")
endforeach()
