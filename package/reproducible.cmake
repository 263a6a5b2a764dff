# Run by CPack once it has made the package, to make it again as dpkg-deb
# makes Debian's packages.  CPack's own archive gives each member of the
# .deb the mode, owner and group of the file it wrote, which come from the
# umask and the user of the build; dpkg-deb gives root's and 0644, orders
# the files by name, and clamps every time to SOURCE_DATE_EPOCH, which comes
# from the changelog's top entry unless the environment of cpack sets it.
# The files' own modes are set here as dh_fixperms sets them: directories
# and programs 0755, everything else 0644, whatever the build's umask.  And
# Installed-Size is counted as dpkg-gencontrol counts it, each file's size
# in KiB rounded up and 1 for each directory, the top one among them, or
# other entry: CPack adds up the sizes of directories too, which differ
# from one file system to another (4096 on ext4, 40 or so on tmpfs).
# CPack's own .deb is removed first, so that whatever fails here, no
# package is left under the release name.
find_program(ARITH_DPKG_DEB dpkg-deb REQUIRED)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
	set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ARITH_SOURCE_DATE_EPOCH}")
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
	set(tree "${CPACK_TOPLEVEL_DIRECTORY}/reproducible")
	file(REMOVE_RECURSE "${tree}" "${tree}.deb")
	execute_process(COMMAND "${ARITH_DPKG_DEB}" --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
	file(REMOVE "${deb}")
	file(GLOB_RECURSE files LIST_DIRECTORIES true "${tree}/*")
	set(kib 1)
	foreach(file IN LISTS files)
		file(RELATIVE_PATH entry "${tree}" "${file}")
		if(entry MATCHES "^DEBIAN(/|$)")
		elseif(IS_DIRECTORY "${file}" OR IS_SYMLINK "${file}")
			math(EXPR kib "${kib} + 1")
		else()
			file(SIZE "${file}" bytes)
			math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
		endif()
	endforeach()
	file(READ "${tree}/DEBIAN/control" control)
	string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
	file(WRITE "${tree}/DEBIAN/control" "${control}")
	foreach(file IN LISTS files)
		if(IS_DIRECTORY "${file}" OR file MATCHES "/usr/bin/[^/]*$")
			file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
				WORLD_READ WORLD_EXECUTE)
		else()
			file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
		endif()
	endforeach()
	file(CHMOD "${tree}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
		WORLD_READ WORLD_EXECUTE)
	execute_process(COMMAND "${ARITH_DPKG_DEB}" --root-owner-group -Zgzip -z9 --build "${tree}" "${tree}.deb"
		OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
	file(RENAME "${tree}.deb" "${deb}")
	file(REMOVE_RECURSE "${tree}")
endforeach()
