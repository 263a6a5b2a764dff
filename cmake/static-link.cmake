# arith_link_statically(target): links the program statically where the
# toolchain can, so that a run needs no dynamic loader, and dynamically
# where it cannot (macOS has no static C library).
#
# A static program that registers its frames at its start in libgcc's
# b-tree (GCC 13 on) reads every frame description then, at every start; a
# static-pie registers none.  So the symbols (nm) of an empty static
# program, built with the toolchain but none of the caller's flags, decide:
# static-pie where it would pay that, plain static otherwise.
# bench/figures.md has the counts.

# Sets link to static-pie, static or dynamic, and why to the reason.  Every
# variable that try_compile reads of its caller is set here first.
function(arith_static_start link why)
	set(${why} "an empty static program does not link here" PARENT_SCOPE)
	foreach(config IN ITEMS "" _DEBUG _RELEASE _RELWITHDEBINFO _MINSIZEREL _NONE)
		set(CMAKE_CXX_FLAGS${config} "")
		set(CMAKE_EXE_LINKER_FLAGS${config} "")
	endforeach()
	if(CMAKE_BUILD_TYPE)
		string(TOUPPER "_${CMAKE_BUILD_TYPE}" config)
		set(CMAKE_CXX_FLAGS${config} "")
		set(CMAKE_EXE_LINKER_FLAGS${config} "")
	endif()
	set(CMAKE_TRY_COMPILE_TARGET_TYPE EXECUTABLE)
	set(CMAKE_TRY_COMPILE_CONFIGURATION "")
	set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
	set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/arith-static-probe)
	file(WRITE ${probe}.cpp "int main()\n{\n}\n")
	try_compile(linked SOURCES ${probe}.cpp LINK_OPTIONS -static COPY_FILE ${probe} NO_CACHE)
	if(NOT linked)
		set(${link} dynamic PARENT_SCOPE)
		return()
	endif()
	set(${link} static PARENT_SCOPE)
	set(empty "an empty static program built here")
	if(NOT CMAKE_NM)
		set(${why} "no nm is found to read the symbols of ${empty}" PARENT_SCOPE)
		return()
	endif()
	execute_process(COMMAND ${CMAKE_NM} ${probe} OUTPUT_VARIABLE symbols ERROR_VARIABLE err RESULT_VARIABLE status)
	if(NOT status STREQUAL "0")
		string(STRIP "${err}" err)
		set(${why} "${CMAKE_NM} cannot read the symbols of ${empty} (${status}: ${err})" PARENT_SCOPE)
	elseif(NOT symbols MATCHES "[Tt] _?main\n")
		set(${why} "${CMAKE_NM} finds no main among the symbols of ${empty}" PARENT_SCOPE)
	elseif(NOT symbols MATCHES "[Tt] __register_frame_info\n")
		set(${why} "${empty} registers no frames at its start" PARENT_SCOPE)
	elseif(NOT symbols MATCHES "[Tt] btree_insert[.\n]")
		set(${why} "${empty} registers its frames at its start, in no b-tree" PARENT_SCOPE)
	else()
		set(cause "${empty} registers its frames at its start in libgcc's b-tree, which reads them all then")
		try_compile(pie SOURCES ${probe}.cpp COMPILE_DEFINITIONS -fPIE LINK_OPTIONS -static-pie NO_CACHE)
		if(pie)
			set(${link} static-pie PARENT_SCOPE)
			set(${why} "${cause}" PARENT_SCOPE)
		else()
			set(${why} "${cause}, and -static-pie does not link" PARENT_SCOPE)
		endif()
	endif()
endfunction()

function(arith_link_statically target)
	arith_static_start(link why)
	message(STATUS "arith: ${why}: linking ${link} (cmake/static-link.cmake says why)")
	if(link STREQUAL "static-pie")
		set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
		target_link_options(${target} PRIVATE -static-pie)
	elseif(link STREQUAL "static")
		target_link_options(${target} PRIVATE -static)
	endif()
endfunction()
