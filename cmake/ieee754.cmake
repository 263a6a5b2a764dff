# arith_require_ieee754(target): arith prints what IEEE 754 arithmetic
# gives, which -ffast-math and its parts (unsafe-math-options.txt) change.
# Not every one of them defines a macro that main.cpp can refuse.  So a
# configuration that names one is refused, and the program, once linked, is
# run on inputs whose results they change (ieee754-check.cmake), whatever
# brought the option in: a compiler wrapper, its configuration file, a
# launcher.

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unsafe-math-options.txt ARITH_UNSAFE_MATH_OPTIONS REGEX "^-")

# Sets out to those of the words that are options changing IEEE 754
# semantics, each once, separated by blanks.
function(arith_unsafe_math_options out)
	set(found)
	foreach(word IN LISTS ARGN)
		if(word IN_LIST ARITH_UNSAFE_MATH_OPTIONS)
			list(APPEND found ${word})
		endif()
	endforeach()
	list(REMOVE_DUPLICATES found)
	list(JOIN found " " found)
	set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(arith_require_ieee754 target)
	# Linked with -ffast-math, a program also starts with the floating-point
	# unit set to flush subnormal numbers to zero.
	set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
	if(CMAKE_CONFIGURATION_TYPES)
		set(configurations ${CMAKE_CONFIGURATION_TYPES})
	else()
		set(configurations ${CMAKE_BUILD_TYPE})
	endif()
	foreach(configuration IN LISTS configurations)
		string(TOUPPER "${configuration}" configuration)
		string(APPEND flags " ${CMAKE_CXX_FLAGS_${configuration}} ${CMAKE_EXE_LINKER_FLAGS_${configuration}}")
	endforeach()
	separate_arguments(words UNIX_COMMAND "${flags}")
	get_target_property(options ${target} COMPILE_OPTIONS)
	get_target_property(link_options ${target} LINK_OPTIONS)
	if(NOT link_options)
		set(link_options)
	endif()
	# The options come from CMake's flags or, in the package configuration,
	# from dpkg-buildflags, which the target's own options hold.
	arith_unsafe_math_options(from_flags ${words})
	arith_unsafe_math_options(from_target ${options} ${link_options})
	set(where)
	if(from_flags)
		string(APPEND where "${from_flags} from the compiler and linker flags (CMAKE_CXX_FLAGS or "
			"CXXFLAGS, CMAKE_EXE_LINKER_FLAGS or LDFLAGS, or their _<CONFIG> forms)")
	endif()
	if(from_flags AND from_target)
		string(APPEND where ", and ")
	endif()
	if(from_target)
		string(APPEND where "${from_target} from the flags of dpkg-buildflags (DEB_CPPFLAGS_, "
			"DEB_CXXFLAGS_ or DEB_LDFLAGS_ with SET or APPEND, their _MAINT_ forms, "
			"/etc/dpkg/buildflags.conf or ~/.config/dpkg/buildflags.conf)")
	endif()
	if(where)
		message(FATAL_ERROR "arith needs IEEE 754 arithmetic: drop ${where}")
	endif()

	# A program built for another machine runs under the emulator, here and
	# in the suite: one that cannot be found is a mistake in the
	# configuration, not a machine that cannot run the program.
	if(NOT "${CMAKE_CROSSCOMPILING_EMULATOR}" STREQUAL "")
		list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
		find_program(found "${emulator}" NO_CACHE)
		if(NOT found)
			message(FATAL_ERROR "arith: the emulator that CMAKE_CROSSCOMPILING_EMULATOR names, "
				"${emulator}, is not found")
		endif()
		# wine cannot open a program whose path holds a character that
		# Windows forbids in a name.
		if(WIN32 AND CMAKE_CURRENT_BINARY_DIR MATCHES "[*?]")
			message(FATAL_ERROR "arith: wine cannot run a program in ${CMAKE_CURRENT_BINARY_DIR}, whose path "
				"holds * or ?, which Windows forbids in a name: build in a folder without them")
		endif()
	endif()

	# Whether this machine, or the emulator, can start the programs built
	# here at all is learnt from an empty program built as the target is,
	# with its options, definitions and libraries (a sanitizer's runtime).
	set(starts ${target}-starts)
	file(CONFIGURE OUTPUT ${starts}.cpp CONTENT "int main()\n{\n}\n")
	add_executable(${starts} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_BINARY_DIR}/${starts}.cpp)
	foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_FEATURES COMPILE_OPTIONS INCLUDE_DIRECTORIES
			LINK_DIRECTORIES LINK_LIBRARIES LINK_OPTIONS POSITION_INDEPENDENT_CODE)
		get_target_property(value ${target} ${property})
		if(NOT value STREQUAL "value-NOTFOUND")
			set_property(TARGET ${starts} PROPERTY ${property} "${value}")
		endif()
	endforeach()
	add_dependencies(${target} ${starts})

	add_custom_command(TARGET ${target} POST_BUILD
		COMMAND ${CMAKE_COMMAND} -DARITH=$<TARGET_FILE:${target}>
			"-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DSTARTS=$<TARGET_FILE:${starts}>
			-DWORK=${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ieee754-check.cmake
		COMMENT "Checking the IEEE 754 arithmetic of ${target}"
		VERBATIM)
endfunction()
