# Makes the Debian package from a staging install of the package
# configuration's build, with Debian's own tools (dpkg-shlibdeps,
# dpkg-gencontrol, dpkg-deb), every member owned by root and timed
# SOURCE_DATE_EPOCH.  The target deb runs it:
#
#   cmake -DBUILD=folder -DSOURCE=folder -DDEB=file -DSOURCE_DATE_EPOCH=seconds -P make-deb.cmake

set(ENV{SOURCE_DATE_EPOCH} "${SOURCE_DATE_EPOCH}")
set(work "${BUILD}/deb")
set(root "${work}/root")
# Whatever fails on the way, no package is left under the release name;
# nor is one of another version, made here before the changelog changed.
file(REMOVE_RECURSE "${work}")
get_filename_component(folder "${DEB}" DIRECTORY)
get_filename_component(name "${DEB}" NAME)
string(REGEX REPLACE "^arith_[^_]+_" "arith_*_" pattern "${name}")
include(${CMAKE_CURRENT_LIST_DIR}/remove-packages.cmake)
arith_remove_packages("${folder}" "${pattern}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${root}" ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr
	--strip OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(MAKE_DIRECTORY "${root}/DEBIAN" "${work}/debian")
file(CHMOD "${root}" "${root}/DEBIAN" PERMISSIONS ${folder_mode})

execute_process(COMMAND find usr -type f WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE files
	OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" files "${files}")
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
	file(MD5 "${root}/${file}" sum)
	string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${root}/DEBIAN/md5sums" "${sums}")
file(CHMOD "${root}/DEBIAN/md5sums" PERMISSIONS ${mode})

# Both tools read the package's names from debian/control.
file(COPY_FILE "${SOURCE}/package/control" "${work}/debian/control")
execute_process(COMMAND dpkg-shlibdeps -Tdebian/substvars root/usr/bin/arith
	WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-gencontrol "-l${SOURCE}/package/changelog" -Tdebian/substvars -Proot -fdebian/files
	WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${root}/DEBIAN/control" PERMISSIONS ${mode})

# Every time SOURCE_DATE_EPOCH: dpkg-deb only brings later times down to
# it, and a file that the build made before the changelog's date (one that
# a configuration kept from an earlier version) would keep its own.
execute_process(COMMAND find . -exec touch -h -d "@${SOURCE_DATE_EPOCH}" {} +
	WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build root package.deb
	WORKING_DIRECTORY "${work}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${work}/package.deb" "${DEB}")
message(STATUS "arith: made ${DEB}")
