# Runs a built arith on inputs whose quotient line IEEE 754 binary32 fixes.
# It fails, and removes the program, unless every run asks the question,
# ends with status 0 and prints that line.  ieee754.cmake runs it on arith
# each time arith is linked:
#
#   cmake -DARITH=program [-DEMULATOR=command] [-DSTARTS=program] -DWORK=folder -P ieee754-check.cmake
#
# STARTS is an empty program linked as arith is.  Where neither runs and no
# emulator is given, this machine runs no program built here: arith is let
# through with a note.  An emulator that is given must run STARTS.
#
# A run that gives no answer in time is killed by timeout, with the children
# in its process group by coreutils' timeout, alone by BusyBox's.  Without
# timeout, CMake's own limit ends the run; CMake 3.31 leaves the program
# running then.

# Each input with its quotient line: NaN, both infinities, a negative zero,
# rounding to six decimals, a single-precision quotient and an operand
# rounded to single precision.
set(cases
	"0 0|0 / 0 = nan" "1 0|1 / 0 = inf" "-1 0|-1 / 0 = -inf" "0 -5|0 / -5 = -0.000000"
	"1 3|1 / 3 = 0.333333" "100000 3|100000 / 3 = 33333.332031"
	"16777217 1|16777217 / 1 = 16777216.000000")

# Under an emulator the first run may also make the emulator's own state,
# as wine makes its prefix.  An emulator's name is a string, not a truth
# value: "false" is one.
set(emulated OFF)
if(NOT "${EMULATOR}" STREQUAL "")
	set(emulated ON)
endif()
if(emulated)
	set(limit 300)
else()
	set(limit 10)
endif()

# The first line of a standard error, where it is text: a shell that is
# handed a program of another machine quotes the program's first bytes.
function(first_line out err)
	file(WRITE "${WORK}/ieee754-first" "${err}")
	file(STRINGS "${WORK}/ieee754-first" text LIMIT_COUNT 1 ENCODING UTF-8)
	if(NOT err MATCHES "^([^\n]+)")
		set(${out} "nothing on standard error" PARENT_SCOPE)
	elseif(CMAKE_MATCH_1 STREQUAL text)
		set(${out} "standard error: ${text}" PARENT_SCOPE)
	else()
		set(${out} "a standard error that is not text" PARENT_SCOPE)
	endif()
endfunction()

function(fail why)
	file(REMOVE "${ARITH}")
	message(FATAL_ERROR "arith: the program built here ${why}.  It has been removed.")
endfunction()

# KILL at once, not TERM first: a program that dies at TERM would leave a
# child that ignores it running.  CMake's own limit stays behind timeout.
find_program(timeout timeout NO_CACHE)
if(timeout)
	set(stop ${timeout} -s KILL ${limit})
	set(stopped "was killed by ${timeout}")
	math(EXPR backstop "${limit} + 30")
	execute_process(COMMAND ${stop} ${CMAKE_COMMAND} -E true RESULT_VARIABLE status ERROR_VARIABLE err
		TIMEOUT ${backstop})
	if(NOT status STREQUAL "0")
		first_line(err "${err}")
		fail("was not checked: ${timeout} -s KILL ${limit} cannot run cmake -E true: it ended with ${status} (${err})")
	endif()
else()
	set(stop)
	set(stopped "CMake's own limit ended the run, as no timeout was found (CMake 3.31 leaves the program running)")
	set(backstop ${limit})
endif()

# Runs the program (ARITH or STARTS) on the input, and sets out, status,
# line (its standard error's first line) and ended (how it ended, in words)
# in the caller.  Files, not pipes, take the output: an emulator may leave
# processes behind that hold them open, as wine leaves its services.  A run
# that the emulator broke is made again.
function(run program input)
	file(WRITE "${WORK}/ieee754-input" "${input}\n")
	foreach(try 1 2)
		string(TIMESTAMP start "%s" UTC)
		execute_process(COMMAND ${stop} ${EMULATOR} "${program}" INPUT_FILE "${WORK}/ieee754-input"
			OUTPUT_FILE "${WORK}/ieee754-output" ERROR_FILE "${WORK}/ieee754-error"
			RESULT_VARIABLE status TIMEOUT ${backstop})
		string(TIMESTAMP end "%s" UTC)
		math(EXPR took "${end} - ${start}")
		file(READ "${WORK}/ieee754-output" out)
		file(READ "${WORK}/ieee754-error" err)
		set(started OFF)
		if(program STREQUAL STARTS)
			if(status STREQUAL "0")
				set(started ON)
			endif()
		elseif(out MATCHES "^Zadejte " AND NOT err MATCHES "Inconsistency detected by ld\\.so")
			set(started ON)
		endif()
		if(NOT emulated OR try EQUAL 2 OR took GREATER_EQUAL limit OR started)
			break()
		endif()
		message(STATUS "arith: ${EMULATOR} broke the run of ${program} (${status}): again")
	endforeach()
	first_line(line "${err}")
	if(took GREATER_EQUAL limit AND NOT status STREQUAL "0")
		set(ended "gave no answer within ${limit} s, and ${stopped} (${line})")
	elseif(status MATCHES "^[0-9]+$")
		set(ended "ended with status ${status} (${line})")
	else()
		set(ended "ended: ${status} (${line})")
	endif()
	set(out "${out}" PARENT_SCOPE)
	set(status "${status}" PARENT_SCOPE)
	set(line "${line}" PARENT_SCOPE)
	set(ended "${ended}" PARENT_SCOPE)
endfunction()

foreach(case IN LISTS cases)
	string(REPLACE "|" ";" case "${case}")
	list(GET case 0 input)
	list(GET case 1 want)
	run("${ARITH}" "${input}")

	if(NOT out MATCHES "^Zadejte [^\n]*\n")
		if(STARTS AND NOT status STREQUAL "0")
			set(arith_ended "${ended}")
			set(arith_line "${line}")
			run("${STARTS}" "")
			if(NOT status STREQUAL "0")
				if(emulated)
					fail("was not checked: ${EMULATOR} runs no program built here.  The program ${arith_ended}, \
and an empty program built the same way ${ended}")
				endif()
				message(STATUS "arith: cannot run ${ARITH} here: this machine runs neither it nor an empty "
					"program built the same way (${arith_line}).  Its IEEE 754 arithmetic is checked by the "
					"options' names only.  A build for another machine is checked with "
					"CMAKE_CROSSCOMPILING_EMULATOR set to a command that runs its programs.")
				return()
			endif()
			set(ended "${arith_ended}")
		endif()
		fail("did not ask its question for the input \"${input}\": it ${ended}")
	endif()
	set(got "")
	if(out MATCHES "([^\n]+)\n?$")
		set(got "${CMAKE_MATCH_1}")
	endif()
	if(NOT status STREQUAL "0")
		fail("asked its question for the input \"${input}\" and then ${ended}, \
and the last line it printed was \"${got}\"")
	endif()
	if(NOT got STREQUAL want)
		fail("prints \"${got}\" for the input \"${input}\" where IEEE 754 gives \"${want}\".  \
An option that changes floating-point semantics, given by the flags, a compiler wrapper or the \
compiler's configuration, or a fault in the code is the cause")
	endif()
endforeach()
