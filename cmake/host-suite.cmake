# The tests of a cross build.  The suite starts the program with pipes,
# files and terminals of this machine, so it is built for this machine, by
# a build of the whole project with the host's compiler inside this one
# (host-suite/), and it tests the cross-built program through the emulator
# that CMAKE_CROSSCOMPILING_EMULATOR names, by way of a wrapper, run, beside
# the program.  ctest here runs the suite's tests as its own.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
	message(FATAL_ERROR "arith: the tests of a build for another machine run its program under "
		"CMAKE_CROSSCOMPILING_EMULATOR; set it, or BUILD_TESTING=OFF")
endif()

set(words)
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
	string(REPLACE "'" "'\\\\''" word "${word}")
	string(APPEND words "'${word}' ")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/run
	CONTENT "#!/bin/sh\nexec ${words}'$<TARGET_FILE:arith>' \"$@\"\n"
	FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(ExternalProject)
ExternalProject_Add(host_suite
	SOURCE_DIR ${PROJECT_SOURCE_DIR}
	BINARY_DIR ${PROJECT_BINARY_DIR}/host-suite
	CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARITH_WARNINGS_AS_ERRORS=${ARITH_WARNINGS_AS_ERRORS}
		-DARITH_SUITE_PROGRAM=${PROJECT_BINARY_DIR}/run
	BUILD_ALWAYS ON
	INSTALL_COMMAND ""
	DEPENDS arith)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
	"${PROJECT_BINARY_DIR}/host-suite/tests/arith_test[1]_include.cmake")
