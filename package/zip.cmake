# The zip for Windows users, arith-<version>-win64.zip, made by the target
# zip (make-zip.cmake) in any build for Windows: one folder with arith.exe,
# the file that the build's check and the suite ran, and its documents as
# Windows text (windows-text.cmake): README.txt, LICENSE.txt and arith.txt.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
	set(name arith-${PROJECT_VERSION}-win64)
else()
	set(name arith-${PROJECT_VERSION}-win32)
endif()

set(script ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)
add_custom_command(OUTPUT arith.txt
	COMMAND ${CMAKE_COMMAND} -DMANUAL=${PROJECT_SOURCE_DIR}/arith.1 -DTEXT=arith.txt -P ${script}
	DEPENDS arith.1 ${script} VERBATIM)
# The name comes from the changelog, which gives the version.
add_custom_command(OUTPUT README.txt
	COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt -DNAME=${name} -DTEXT=README.txt
		-P ${script}
	DEPENDS ${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${CMAKE_CURRENT_LIST_DIR}/changelog ${script} VERBATIM)
add_custom_command(OUTPUT LICENSE.txt
	COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR}/LICENSE -DTEXT=LICENSE.txt -P ${script}
	DEPENDS LICENSE ${script} VERBATIM)
add_custom_target(arith_windows_documents ALL DEPENDS arith.txt README.txt LICENSE.txt)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/arith.txt
	DESTINATION .)

set(script ${CMAKE_CURRENT_LIST_DIR}/make-zip.cmake)
add_custom_target(zip
	COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DNAME=${name} "-DSOURCE_DATE_EPOCH=${ARITH_SOURCE_DATE_EPOCH}"
		-P ${script}
	DEPENDS ${script} ${CMAKE_CURRENT_LIST_DIR}/remove-packages.cmake
	COMMENT "Making ${name}.zip"
	VERBATIM)
add_dependencies(zip arith arith_windows_documents)
