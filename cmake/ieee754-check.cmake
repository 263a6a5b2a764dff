# Runs a built arith on inputs whose quotient lines IEEE 754 binary32 fixes,
# and fails, removing the program, unless every run asks its question, ends
# with status 0 and prints the right line.  The build runs it on every
# program it links (cmake/ieee754.cmake):
#
#   cmake -DARITH=program [-DEMULATOR=command] [-DSTARTS=program] -DWORK=folder -P ieee754-check.cmake
#
# Only a program that could not start at all is let through unchecked, with
# a note that says so; its options were still checked by name.  Whether it
# could is learnt from STARTS, an empty program built and linked the same
# way, which any machine or emulator that runs such programs ends with
# status 0: a kernel that refuses them, a loader or an emulator that cannot
# load them does not.  Without STARTS, every program is judged.

# Each input with its quotient line: NaN, both infinities, a negative zero,
# rounding to six decimals, a single-precision quotient and an operand
# rounded to single precision.
set(cases
	"0 0|0 / 0 = nan" "1 0|1 / 0 = inf" "-1 0|-1 / 0 = -inf" "0 -5|0 / -5 = -0.000000"
	"1 3|1 / 3 = 0.333333" "100000 3|100000 / 3 = 33333.332031"
	"16777217 1|16777217 / 1 = 16777216.000000")

# A native run takes milliseconds.  Under an emulator the first one may
# also make the emulator's own state, as wine makes its prefix.
if(EMULATOR)
	set(limit 300)
else()
	set(limit 10)
endif()

# A program that gives no answer in time is stopped by coreutils' timeout,
# which signals the program's whole process group, its children too: TERM,
# then KILL 5 s later.  CMake's own limit is kept behind it, and is all
# there is where timeout is not found: CMake 3.31 reports that limit but
# leaves the program running.
find_program(timeout timeout NO_CACHE)
if(timeout)
	set(stop ${timeout} --kill-after=5 ${limit})
else()
	set(stop)
endif()
math(EXPR backstop "${limit} + 30")

function(fail why)
	file(REMOVE "${ARITH}")
	message(FATAL_ERROR "arith: the program built here ${why}.  It has been removed.")
endfunction()

# The first line of the standard error, in printable characters: a shell
# that tried the program as a script may quote its bytes.  The programs'
# own paths keep their letters, ASCII or not.
function(first_line_of_error out)
	file(READ "${WORK}/ieee754-error" err)
	if(err MATCHES "^([^\n]+)")
		set(err "${CMAKE_MATCH_1}")
		if(STARTS)
			string(REPLACE "${STARTS}" "\n2" err "${err}")
		endif()
		string(REPLACE "${ARITH}" "\n1" err "${err}")
		string(REGEX REPLACE "[^ -~\n]+" "?" err "${err}")
		string(REPLACE "\n1" "${ARITH}" err "${err}")
		if(STARTS)
			string(REPLACE "\n2" "${STARTS}" err "${err}")
		endif()
		set(${out} "standard error: ${err}" PARENT_SCOPE)
	else()
		set(${out} "nothing on standard error" PARENT_SCOPE)
	endif()
endfunction()

# Runs the program (ARITH or STARTS) on the input, once more where the
# emulator itself may have broken the run, and sets status, out, err and
# ended (how it ended, in words) in the caller.
function(run program input)
	file(WRITE "${WORK}/ieee754-input" "${input}\n")
	# Files, not pipes, for the output: an emulator may leave processes of
	# its own behind that hold them open, as wine leaves its services.
	foreach(try 1 2)
		string(TIMESTAMP start "%s" UTC)
		execute_process(COMMAND ${stop} ${EMULATOR} "${program}" INPUT_FILE "${WORK}/ieee754-input"
			OUTPUT_FILE "${WORK}/ieee754-output" ERROR_FILE "${WORK}/ieee754-error"
			RESULT_VARIABLE status TIMEOUT ${backstop})
		string(TIMESTAMP end "%s" UTC)
		math(EXPR took "${end} - ${start}")
		# timeout ends with status 124 where TERM ended the program, and
		# is killed with it where KILL had to.
		set(timed_out OFF)
		if(status STREQUAL "Process terminated due to timeout" OR (stop AND took GREATER_EQUAL limit AND
				(status STREQUAL "124" OR status MATCHES "^[Ss]ubprocess killed$")))
			set(timed_out ON)
		endif()
		file(READ "${WORK}/ieee754-output" out)
		file(READ "${WORK}/ieee754-error" err)
		# wine now and then fails to start a program, or its loader fails
		# an assertion at exit after the program has written everything:
		# such a run is the emulator's failure, and is made once more.
		if(NOT EMULATOR OR try EQUAL 2 OR timed_out)
			break()
		elseif(program STREQUAL STARTS AND status STREQUAL "0")
			break()
		elseif(out MATCHES "^Zadejte " AND NOT err MATCHES "Inconsistency detected by ld\\.so")
			break()
		endif()
		first_line_of_error(err)
		message(STATUS "arith: ${EMULATOR} broke the run of ${program} on \"${input}\" (${status}, ${err}): again")
	endforeach()
	# A program that could not be started at all gets the reason of its
	# exec: timeout's words, or without timeout CMake's in place of a
	# status or a signal (CMake 3 words it as the C library does, CMake 4
	# in lower case).  Where the exec fell back to a shell, as execvp does
	# for a file that the kernel cannot run, it gets the shell's complaint
	# about a script.
	string(TOLOWER "${status}" reason)
	string(LENGTH "${program}: 1: " length)
	string(SUBSTRING "${err}" 0 ${length} start)
	if(timed_out)
		set(ended "gave no answer within ${limit} s")
	elseif(start STREQUAL "${program}: 1: ")
		set(ended "could not be started: a shell took it for a script and ended with status ${status}")
	elseif(stop AND status MATCHES "^12[67]$" AND err MATCHES "^[^\n]*timeout: failed to run command [^\n]*: ([^\n]+)")
		# timeout could not start it: 126 where it is found but cannot
		# run, 127 where it is not found.
		set(ended "could not be started: ${CMAKE_MATCH_1}")
	elseif(status MATCHES "^[0-9]+$")
		set(ended "ended with status ${status}")
	elseif(reason MATCHES "^(exec format error|no such file or directory|permission denied|text file busy)$")
		set(ended "could not be started: ${status}")
	else()
		set(ended "was ended by ${status}")
	endif()
	foreach(variable IN ITEMS status out err ended)
		set(${variable} "${${variable}}" PARENT_SCOPE)
	endforeach()
endfunction()

foreach(case IN LISTS cases)
	string(REPLACE "|" ";" case "${case}")
	list(GET case 0 input)
	list(GET case 1 want)
	run("${ARITH}" "${input}")
	first_line_of_error(err)

	if(NOT out MATCHES "^Zadejte [^\n]*\n")
		# A program that could not start at all ends with no status 0, and
		# so does the empty program then.
		if(STARTS AND NOT status STREQUAL "0")
			set(arith_ended "${ended}")
			set(arith_err "${err}")
			run("${STARTS}" "")
			if(NOT status STREQUAL "0")
				first_line_of_error(err)
				if(EMULATOR)
					set(advice "${EMULATOR} does not run the programs built here.")
				else()
					string(CONCAT advice "A build for another machine is checked with "
						"CMAKE_CROSSCOMPILING_EMULATOR set to a command that runs its programs.")
				endif()
				message(STATUS "arith: cannot run ${ARITH} here: it ${arith_ended} (${arith_err}), and an "
					"empty program built the same way ${ended} (${err}).  Its IEEE 754 arithmetic is checked "
					"by the options' names only.  ${advice}")
				return()
			endif()
			set(ended "${arith_ended}")
			set(err "${arith_err}")
		endif()
		fail("did not ask its question for the input \"${input}\": it ${ended}, ${err}")
	endif()
	set(got "")
	if(out MATCHES "([^\n]+)\n?$")
		set(got "${CMAKE_MATCH_1}")
	endif()
	if(NOT status STREQUAL "0")
		fail("asked its question for the input \"${input}\" and then ${ended} (${err}), \
and the last line it printed was \"${got}\"")
	endif()
	if(NOT got STREQUAL want)
		fail("prints \"${got}\" for the input \"${input}\" where IEEE 754 gives \"${want}\".  \
An option that changes floating-point semantics, given by the flags, a compiler wrapper or the \
compiler's configuration, or a fault in the code is the cause")
	endif()
endforeach()
