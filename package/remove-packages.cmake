# arith_remove_packages(FOLDER PATTERN): removes every file in FOLDER, and
# not below it, whose name matches the find pattern PATTERN, as the
# package scripts (make-deb.cmake, make-zip.cmake) remove the package of
# the release name and those of other versions made there before.  The
# files are found by find run in the folder, whose path may hold any
# character: a pattern made from it would take glob characters for its own.
function(arith_remove_packages folder pattern)
	execute_process(COMMAND find . -maxdepth 1 -type f -name "${pattern}" WORKING_DIRECTORY "${folder}"
		OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	string(REPLACE "\n" ";" found "${found}")
	foreach(file IN LISTS found)
		file(REMOVE "${folder}/${file}")
	endforeach()
endfunction()
