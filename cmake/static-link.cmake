# arith_link_statically(target): links the program statically where the
# toolchain can, so that a run needs no dynamic loader, and dynamically
# where it cannot (macOS, among others, has no static C library).
#
# Static or static-pie: from GCC 13 on, libgcc keeps the frames that a
# program registers in a b-tree, keyed by the range of addresses that each
# object covers.  To learn that range, __register_frame_info reads every
# frame description of the object as it registers it (in
# classify_object_over_fdes), where earlier versions waited for the first
# exception.  A static program that is not position-independent registers
# its frames at its start (crtbeginT.o), where glibc's static C library
# brings libgcc's unwinder in, and so pays that reading at every start.  On
# Debian 13 (GCC 14, g++ -O2 -static, run with PATH alone), callgrind puts
# 124,135 of the 142,485 instructions of an empty program in
# __register_frame_info, 123,501 of them in classify_object_over_fdes, and
# 584 in the b-tree's insertion; on Debian 12 (GCC 12) the whole program
# takes 17,692.  A static-pie finds its frames from its program header, as
# a dynamic program does, and registers none; it relocates itself instead,
# which costs less.
#
# So the toolchain is asked: an empty static program is built with the same
# compiler, however it is named, and the toolchain file, but none of the
# caller's flags, libraries or settings (a strip would hide its symbols).
# Its symbols (nm) say whether it registers its frames at its start, and in
# the b-tree.  Where it does and -static-pie links, the program is linked
# static-pie; otherwise plain static.  The configuration says which, and
# why.  bench/figures.md has the counts.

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
