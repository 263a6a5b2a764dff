# arith_link_statically(target): links the program statically where the
# platform can, so that a run needs no dynamic loader, and dynamically where
# it cannot (macOS, among others, has no static C library).
#
# From GCC 13 on, libgcc's frame registry, which a static program that is
# not position-independent calls at its start (crtbeginT.o), sorts every
# frame description of the program and its C library into a tree at once,
# which costs several times what the rest of an empty program's run costs;
# before, it only noted where they were.  A static-pie finds its frames as
# a dynamic program does, from its program header, and pays nothing for
# them, but relocates itself at its start, which costs less than the tree
# and more than the note (DEVELOPING.md gives the figures).  The registry
# is there only where the static C library brings libgcc's unwinder in, as
# glibc's does and musl's does not.  So the program is linked static-pie
# where the libgcc that the compiler links, which lies in a folder named
# after its version, is of GCC 13 or later and an empty static program
# holds the registry, and plain static otherwise, or where that cannot be
# told (another run-time library, Windows).  The choice is kept in the
# cache, ARITH_STATIC_PIE.

include(CheckLinkerFlag)

function(arith_link_statically target)
	check_linker_flag(CXX -static ARITH_CAN_LINK_STATICALLY)
	if(NOT ARITH_CAN_LINK_STATICALLY)
		message(STATUS "arith: this platform cannot link statically; linking dynamically")
		return()
	endif()
	if(NOT DEFINED ARITH_STATIC_PIE)
		set(pie OFF)
		set(why "no libgcc of GCC 13 or later")
		if(NOT WIN32)
			execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
				OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
			get_filename_component(version "${libgcc}" DIRECTORY)
			get_filename_component(version "${version}" NAME)
		endif()
		if(version MATCHES "^[0-9]+(\\.[0-9]+)*$" AND version VERSION_LESS 13)
			set(why "libgcc ${version}, older than GCC 13's")
		elseif(version MATCHES "^[0-9]+(\\.[0-9]+)*$" AND CMAKE_NM)
			set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/arith-static-probe)
			file(WRITE ${probe}.cpp "int main()\n{\n}\n")
			try_compile(linked ${probe}-build SOURCES ${probe}.cpp LINK_OPTIONS -static COPY_FILE ${probe})
			set(symbols "")
			if(linked)
				execute_process(COMMAND ${CMAKE_NM} ${probe} OUTPUT_VARIABLE symbols ERROR_QUIET)
			endif()
			set(why "libgcc ${version}, whose frame registry a static program does not link here")
			if(symbols MATCHES "[Tt] __register_frame_info\n")
				set(CMAKE_REQUIRED_FLAGS -fPIE)
				check_linker_flag(CXX -static-pie ARITH_CAN_LINK_STATIC_PIE)
				set(pie ${ARITH_CAN_LINK_STATIC_PIE})
				set(why "libgcc ${version}, whose frame registry a static program links")
			endif()
		endif()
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
