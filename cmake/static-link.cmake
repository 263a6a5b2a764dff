# arith_link_statically(target): links the program statically where the
# platform can, so that a run needs no dynamic loader, and dynamically where
# it cannot (macOS, among others, has no static C library).
#
# From GCC 13 on, libgcc's frame registry keeps the frames of a program in
# a b-tree.  A static program that is not position-independent registers
# its frames at its start (crtbeginT.o), and the tree then sorts every frame
# description of the program and its C library at once.  That costs several
# times what the rest of an empty program's run costs.  A static-pie finds
# its frames as a dynamic program does, from its program header, and pays
# nothing for them; it relocates itself at its start instead, which costs
# less than the tree and more than a plain static start without it.  The
# registry is linked only where the static C library brings libgcc's
# unwinder in, as glibc's does and musl's does not.
#
# So the toolchain is asked for the cause itself: an empty static program
# is built here as the target is (the same compiler, however it is named,
# and the same flags), and its symbols (nm) say whether it registers its
# frames in the b-tree.  Where it does and -static-pie links, the program is
# linked static-pie; otherwise plain static.  The choice and its reason are
# said once and kept in the cache, ARITH_STATIC_PIE.

include(CheckLinkerFlag)

# Sets pie to whether the program is best linked static-pie here, and why
# to the reason, in words.  Every variable that it reads it sets first, so
# that none of its caller's can reach it.
function(arith_static_start pie why)
	set(${pie} OFF PARENT_SCOPE)
	if(NOT CMAKE_NM)
		set(${why} "no nm to read an empty static program's symbols with" PARENT_SCOPE)
		return()
	endif()
	set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/arith-static-probe)
	file(WRITE ${probe}.cpp "int main()\n{\n}\n")
	try_compile(linked SOURCES ${probe}.cpp LINK_OPTIONS -static COPY_FILE ${probe} NO_CACHE)
	set(symbols "")
	if(linked)
		execute_process(COMMAND ${CMAKE_NM} ${probe} OUTPUT_VARIABLE symbols ERROR_QUIET)
	endif()
	set(empty "an empty static program built here")
	if(NOT linked)
		set(${why} "${empty} does not link" PARENT_SCOPE)
	elseif(NOT symbols MATCHES "[Tt] _?main\n")
		set(${why} "${empty} could not be read by ${CMAKE_NM}" PARENT_SCOPE)
	elseif(NOT symbols MATCHES "[Tt] __register_frame_info\n")
		set(${why} "${empty} registers no frames at its start" PARENT_SCOPE)
	elseif(NOT symbols MATCHES "[Tt] btree_insert[.\n]")
		set(${why} "${empty} registers its frames at its start, but keeps no b-tree of them" PARENT_SCOPE)
	else()
		set(CMAKE_REQUIRED_FLAGS -fPIE)
		check_linker_flag(CXX -static-pie ARITH_CAN_LINK_STATIC_PIE)
		set(${pie} ${ARITH_CAN_LINK_STATIC_PIE} PARENT_SCOPE)
		set(cause "${empty} sorts its frames into libgcc's b-tree at its start (GCC 13 or later)")
		if(ARITH_CAN_LINK_STATIC_PIE)
			set(${why} "${cause}" PARENT_SCOPE)
		else()
			set(${why} "${cause}, and -static-pie does not link" PARENT_SCOPE)
		endif()
	endif()
endfunction()

function(arith_link_statically target)
	check_linker_flag(CXX -static ARITH_CAN_LINK_STATICALLY)
	if(NOT ARITH_CAN_LINK_STATICALLY)
		message(STATUS "arith: this platform cannot link statically; linking dynamically")
		return()
	endif()
	if(NOT DEFINED ARITH_STATIC_PIE)
		arith_static_start(pie why)
		set(ARITH_STATIC_PIE ${pie} CACHE INTERNAL "The release build is linked static-pie")
		if(pie)
			message(STATUS "arith: ${why}: linking static-pie")
		else()
			message(STATUS "arith: ${why}: linking static")
		endif()
	endif()
	if(ARITH_STATIC_PIE)
		set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
		target_link_options(${target} PRIVATE -static-pie)
	else()
		target_link_options(${target} PRIVATE -static)
	endif()
endfunction()
