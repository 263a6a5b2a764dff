# cpack: a Debian package that installs /usr/bin/arith and its manual, made
# only in the package configuration (ARITH_DEB).
# With ARITH_DEB the build follows Debian's policy for what a package ships:
# the hardening flags of dpkg-buildflags, a position-independent executable
# linked dynamically (so that a fixed C library reaches it), stripped as
# dh_strip strips, and the manual, copyright file and changelog installed
# where Debian keeps them, compressed reproducibly.

if(ARITH_DEB)
	find_program(ARITH_DPKG_BUILDFLAGS dpkg-buildflags)
	if(ARITH_DPKG_BUILDFLAGS)
		# All of the hardening, and then whatever the builder asks for
		# (optimize=+lto, hardening=-pie, ...), which dpkg-buildflags lets
		# win where the two disagree.
		string(STRIP "hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}" maint_options)
		foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
			# Run from the source folder, so that its file-prefix map
			# leaves no build path in the binary.
			execute_process(
				COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
					${ARITH_DPKG_BUILDFLAGS} --get ${kind}
				WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
				OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
			separate_arguments(deb_${kind} UNIX_COMMAND "${flags}")
		endforeach()
	else()
		set(deb_CPPFLAGS -D_FORTIFY_SOURCE=2)
		set(deb_CXXFLAGS -g -O2 -fstack-protector-strong -Wformat -Werror=format-security)
		set(deb_LDFLAGS -Wl,-z,relro -Wl,-z,now)
	endif()
	# dpkg-buildpackage exports the same flags as CXXFLAGS and LDFLAGS,
	# which CMake has taken into its own: those are not given twice.
	string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
	separate_arguments(have_compile UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
	separate_arguments(have_link UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}}")
	foreach(flag IN LISTS deb_CPPFLAGS deb_CXXFLAGS)
		if(NOT flag IN_LIST have_compile)
			target_compile_options(arith PRIVATE ${flag})
		endif()
	endforeach()
	# Nor any trace of the build folder, which the compiler runs in, so
	# that a build out of the source tree, or in a folder of any name,
	# makes the same program.  Given last, this map wins over the source
	# folder's where both match, as for a build folder inside the sources.
	include(CheckCXXCompilerFlag)
	check_cxx_compiler_flag(-ffile-prefix-map=a=b ARITH_HAS_FILE_PREFIX_MAP)
	if(ARITH_HAS_FILE_PREFIX_MAP)
		target_compile_options(arith PRIVATE -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
	endif()
	foreach(flag IN LISTS deb_LDFLAGS)
		if(NOT flag IN_LIST have_link)
			target_link_options(arith PRIVATE ${flag})
		endif()
	endforeach()
	include(CheckPIESupported)
	check_pie_supported()
	set_target_properties(arith PROPERTIES POSITION_INDEPENDENT_CODE ON)

	# Where the install strips (cpack, cmake --install --strip), strip as
	# dh_strip does, which also drops the compiler's notes.  A plain install
	# keeps the debug information, for a distribution's own packaging.
	install(CODE "if(CMAKE_INSTALL_DO_STRIP)
		execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
			\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/arith\" COMMAND_ERROR_IS_FATAL ANY)
	endif()")

	file(STRINGS package/changelog top LIMIT_COUNT 1)
	if(NOT top MATCHES "^arith \\(${PROJECT_VERSION}\\) ")
		message(FATAL_ERROR "package/changelog does not begin with version ${PROJECT_VERSION}")
	endif()

	# Debian's machine-readable copyright file, made from LICENSE: the
	# licence text indented by one blank, an empty line written as " .".
	file(READ LICENSE licence)
	string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$" found "${licence}")
	if(NOT found)
		message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
	endif()
	set(holder "${CMAKE_MATCH_1}")
	string(REPLACE "\n\n" "\n.\n" notice "${CMAKE_MATCH_2}")
	string(REPLACE "\n" "\n " notice " ${notice}")
	file(CONFIGURE OUTPUT copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: arith

Files: *
Copyright: @holder@
License: Expat
@notice@
")

	# gzip -n: no name or time stamp, so that the package is reproducible.
	find_program(ARITH_GZIP gzip REQUIRED)
	foreach(document IN ITEMS arith.1 package/changelog)
		get_filename_component(name ${document} NAME)
		add_custom_command(OUTPUT ${name}.gz
			COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${document} ${name}
			COMMAND ${ARITH_GZIP} -9nf ${name}
			DEPENDS ${document} VERBATIM)
	endforeach()
	add_custom_target(arith_documents ALL DEPENDS arith.1.gz changelog.gz)
	install(FILES ${PROJECT_BINARY_DIR}/arith.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
	install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
		DESTINATION ${CMAKE_INSTALL_DOCDIR})


	# Reproducible, as dpkg-buildpackage makes a package: every time in it
	# is SOURCE_DATE_EPOCH, taken from the changelog's top entry unless
	# the environment of cpack sets it (package/reproducible.cmake).
	find_program(ARITH_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
	execute_process(COMMAND ${ARITH_DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/package/changelog -S Timestamp
		OUTPUT_VARIABLE CPACK_ARITH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)

	set(CPACK_PACKAGE_NAME arith)
	set(CPACK_PACKAGE_VENDOR "arith maintainers")
	set(CPACK_PACKAGE_CONTACT "arith maintainers <maintainers@users.noreply.c-seed-00506d60.example>")
	set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
	set(CPACK_PACKAGE_DESCRIPTION "arith asks, in Czech, for two whole numbers and prints their sum,
difference and product as signed 32-bit numbers that wrap around, and their
single-precision quotient with six decimals.")
	set(CPACK_GENERATOR DEB)
	set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
	set(CPACK_STRIP_FILES ON)
	set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
	set(CPACK_DEBIAN_PACKAGE_SECTION utils)
	set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
	set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
	# Its library dependencies come from dpkg-shlibdeps.
	set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
	set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
	include(CPack)
else()
	# Any other configuration builds a program that is not the one Debian
	# should ship (a static one, say): cpack says so and makes nothing.
	file(WRITE ${PROJECT_BINARY_DIR}/CPackConfig.cmake
		"message(FATAL_ERROR \"arith: this build makes no package; the Debian package is made by the "
		"package preset: cmake --workflow --preset package\")\n")
endif()
