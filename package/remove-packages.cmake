# arith_remove_packages(FOLDER PATTERN): removes the files in FOLDER, not
# below it, whose names match the find pattern PATTERN.  find runs in the
# folder, whose path may hold glob characters that a pattern made from it
# would take for its own.
function(arith_remove_packages folder pattern)
	execute_process(COMMAND find . -maxdepth 1 -type f -name "${pattern}" WORKING_DIRECTORY "${folder}"
		OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	string(REPLACE "\n" ";" found "${found}")
	foreach(file IN LISTS found)
		file(REMOVE "${folder}/${file}")
	endforeach()
endfunction()
