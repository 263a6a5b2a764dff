# The tests of a cross build.  The suite starts the program with pipes,
# files and terminals of this machine, so tests/ is built as a project of
# its own (in suite/) with this machine's compiler.  It runs the program
# through CMAKE_CROSSCOMPILING_EMULATOR, by way of a wrapper, run, or
# directly where there is none (i386 on amd64).  ctest here runs the suite
# as one test.

if(NOT "${CMAKE_CROSSCOMPILING_EMULATOR}" STREQUAL "")
	set(words)
	foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
		string(REPLACE "'" "'\\''" word "${word}")
		string(APPEND words "'${word}' ")
	endforeach()
	file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/run
		CONTENT "#!/bin/sh\nexec ${words}'$<TARGET_FILE:arith>' \"$@\"\n"
		FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
			WORLD_EXECUTE)
	set(program ${PROJECT_BINARY_DIR}/run)
else()
	set(program $<TARGET_FILE:arith>)
endif()

include(ExternalProject)
# Built every time, so that a change to the suite's sources reaches it.  An
# empty download command, as the sources are there: ExternalProject would
# otherwise glob their folder, which fails where its path holds glob
# characters.
ExternalProject_Add(suite
	SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests
	DOWNLOAD_COMMAND ""
	BINARY_DIR ${PROJECT_BINARY_DIR}/suite
	CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo
		-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
		-DARITH_SUITE_PROGRAM=${program} -DARITH_SUITE_SYSTEM=${ARITH_SYSTEM}
	BUILD_ALWAYS ON
	INSTALL_COMMAND ""
	DEPENDS arith)
# The suite's own ctest runs its tests, as many at a time as
# CTEST_PARALLEL_LEVEL says, and shows the output of those that fail.
add_test(NAME suite
	COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${PROJECT_BINARY_DIR}/suite --output-on-failure
		--no-tests=error)
