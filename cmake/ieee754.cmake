# arith prints what IEEE 754 arithmetic gives, and the options that let a
# compiler assume away NaNs, infinities, signed zeros or exact rounding
# (-ffast-math and its parts) change that.  main.cpp refuses them where the
# compiler says so with a macro, but clang++ defines none for most of them.
# So a configuration that names one is refused here, and every build of
# arith is run once linked, on inputs whose results those options change: a
# build that prints anything else is removed and fails, whatever brought the
# option in (a compiler wrapper, its configuration file, a launcher).
#
# Included, it defines arith_require_ieee754(target).  Run with cmake -P, it
# is that check of a built program:
#   cmake -DARITH=program [-DEMULATOR=command] -DWORK=folder -P ieee754.cmake

set(ARITH_UNSAFE_MATH_OPTIONS
	-ffast-math -Ofast -ffinite-math-only -fno-honor-nans -fno-honor-infinities -fno-signed-zeros
	-freciprocal-math -funsafe-math-optimizations -fassociative-math -fapprox-func -ffp-model=fast)

# Each input with the quotient line that IEEE 754 binary32 arithmetic gives:
# NaN, both infinities, a negative zero, rounding to six decimals, a
# single-precision quotient and an operand rounded to single precision.
set(ARITH_IEEE754_CASES
	"0 0|0 / 0 = nan" "1 0|1 / 0 = inf" "-1 0|-1 / 0 = -inf" "0 -5|0 / -5 = -0.000000"
	"1 3|1 / 3 = 0.333333" "100000 3|100000 / 3 = 33333.332031"
	"16777217 1|16777217 / 1 = 16777216.000000")

if(CMAKE_SCRIPT_MODE_FILE)
	foreach(case IN LISTS ARITH_IEEE754_CASES)
		string(REPLACE "|" ";" case "${case}")
		list(GET case 0 input)
		list(GET case 1 want)
		file(WRITE "${WORK}/ieee754-input" "${input}\n")
		# Files, not pipes, for the output: an emulator may leave processes
		# of its own behind it that hold them open, as wine leaves its
		# services when a run starts them.
		execute_process(COMMAND ${EMULATOR} "${ARITH}" INPUT_FILE "${WORK}/ieee754-input"
			OUTPUT_FILE "${WORK}/ieee754-output" ERROR_FILE "${WORK}/ieee754-error" RESULT_VARIABLE status)
		file(READ "${WORK}/ieee754-output" out)
		file(READ "${WORK}/ieee754-error" err)
		# A program that does not even ask its question does not run here:
		# one built for another machine, with no emulator named or one
		# that cannot run it or prints nothing.  Only the configuration's
		# options were checked then.
		if(NOT status MATCHES "^[0-9]+$" OR NOT out MATCHES "^Zadejte [^\n]*\n")
			if(err MATCHES "^([^\n]+)")
				# A shell that tried the program as a script may quote its bytes.
				string(REGEX REPLACE "[^ -~]+" "?" err "${CMAKE_MATCH_1}")
			else()
				set(err "nothing on standard error")
			endif()
			if(out STREQUAL "")
				set(out "nothing on standard output")
			else()
				set(out "not the question on standard output")
			endif()
			message(STATUS "arith: cannot run ${ARITH} here (${status}: ${out}, ${err}); its IEEE 754 "
				"arithmetic is checked by the options' names only.  A build for another machine is "
				"checked with CMAKE_CROSSCOMPILING_EMULATOR set to a command that runs its programs.")
			return()
		endif()
		set(got "")
		if(out MATCHES "([^\n]+)\n?$")
			set(got "${CMAKE_MATCH_1}")
		endif()
		if(NOT status EQUAL 0 OR NOT got STREQUAL want)
			file(REMOVE "${ARITH}")
			message(FATAL_ERROR "arith needs IEEE 754 arithmetic: for the input \"${input}\" the program "
				"built here prints \"${got}\" (status ${status}) where IEEE 754 gives \"${want}\".  "
				"It has been removed.  An option that changes floating-point semantics, given by "
				"the flags, a compiler wrapper or the compiler's configuration, or a fault in the code "
				"is the cause.")
		endif()
	endforeach()
	return()
endif()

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

	add_custom_command(TARGET ${target} POST_BUILD
		COMMAND ${CMAKE_COMMAND} -DARITH=$<TARGET_FILE:${target}>
			"-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DWORK=${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles
			-P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
		COMMENT "Checking the IEEE 754 arithmetic of ${target}"
		VERBATIM)
endfunction()
