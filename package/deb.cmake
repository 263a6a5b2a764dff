# The Debian package, made by the target deb (make-deb.cmake) in the package
# configuration (ARITH_DEB) only, as Debian's policy asks: the hardening of
# dpkg-buildflags, a position-independent program linked dynamically, so
# that a fixed C library reaches it, stripped as dh_strip strips, and the
# documents where Debian keeps them, compressed reproducibly.

if(NOT ARITH_DEB)
	# Any other configuration builds a program that is not the one Debian
	# should ship (a static one, say).
	add_custom_target(deb
		COMMAND ${CMAKE_COMMAND} -E echo "arith: this build makes no package; the Debian package is made by the package preset: cmake --workflow --preset package"
		COMMAND ${CMAKE_COMMAND} -E false
		VERBATIM)
	return()
endif()

# All of the hardening, and then whatever the builder asks for
# (optimize=+lto, hardening=-pie, ...), which dpkg-buildflags lets win
# where the two disagree.
find_program(ARITH_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
string(STRIP "hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}" maint_options)
foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
	# Run from the source folder, as dpkg-buildpackage runs it.
	execute_process(
		COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
			${ARITH_DPKG_BUILDFLAGS} --get ${kind}
		WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
		OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	separate_arguments(deb_${kind} UNIX_COMMAND "${flags}")
endforeach()
# No trace of the source or build folder, which the compiler runs in, so
# that a build in a folder of any name makes the same program.
# dpkg-buildflags maps the source folder, but leaves its map out where the
# path holds a blank; the build folder's, given last, wins where both
# match, as for a build folder inside the sources.
set(source_map "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
if(NOT source_map IN_LIST deb_CXXFLAGS)
	list(APPEND deb_CXXFLAGS "${source_map}")
endif()
list(APPEND deb_CXXFLAGS "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
# dpkg-buildpackage exports the same flags as CXXFLAGS and LDFLAGS, which
# CMake has taken into its own: those are not given twice.
string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
separate_arguments(have_compile UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
separate_arguments(have_link UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}}")
foreach(flag IN LISTS deb_CPPFLAGS deb_CXXFLAGS)
	if(NOT flag IN_LIST have_compile)
		target_compile_options(arith PRIVATE "${flag}")
	endif()
endforeach()
foreach(flag IN LISTS deb_LDFLAGS)
	if(NOT flag IN_LIST have_link)
		target_link_options(arith PRIVATE "${flag}")
	endif()
endforeach()
include(CheckPIESupported)
check_pie_supported()
set_target_properties(arith PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Where the install strips (the target deb, cmake --install --strip),
# strip as dh_strip does, which also drops the compiler's notes.  A plain
# install keeps whatever debug information the flags asked for, for a
# distribution's own packaging.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
	execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
		\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/arith\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
# Directories 0755 whatever the umask, as dh_fixperms leaves them; files
# are installed 0644 and the program 0755 anyway.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
	WORLD_READ WORLD_EXECUTE)

# Debian's machine-readable copyright file, made from LICENSE: the licence
# text indented by one blank, an empty line written as " .".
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
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# dpkg-gencontrol reads the changelog through dpkg-parsechangelog.
find_program(ARITH_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
execute_process(COMMAND dpkg --print-architecture
	OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(script ${CMAKE_CURRENT_LIST_DIR}/make-deb.cmake)
add_custom_target(deb
	COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
		-DDEB=${PROJECT_BINARY_DIR}/arith_${PROJECT_VERSION}_${architecture}.deb
		-DSOURCE_DATE_EPOCH=${ARITH_SOURCE_DATE_EPOCH} -P ${script}
	DEPENDS ${script} package/control package/remove-packages.cmake
	COMMENT "Making arith_${PROJECT_VERSION}_${architecture}.deb"
	VERBATIM)
add_dependencies(deb arith arith_documents)
