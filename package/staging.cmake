# Run by CPack on the folder that it packs, before it packs it.  Directories
# 0755, as Debian wants them, whatever the umask of the build that made them.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
	OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# CPack gives every member of the package and of its archives this time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
	set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ARITH_SOURCE_DATE_EPOCH}")
endif()
