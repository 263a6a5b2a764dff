# A toolchain file that builds arith against musl with Debian's musl-tools:
# musl-gcc is gcc with musl's C library.  It has no C++ headers, so it takes
# the system g++'s, which ask glibc's __GLIBC_PREREQ.
set(CMAKE_CXX_COMPILER musl-gcc)
execute_process(COMMAND g++ -dumpversion OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
	COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND g++ -print-multiarch OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE
	COMMAND_ERROR_IS_FATAL ANY)
set(CMAKE_CXX_FLAGS_INIT
	"-isystem /usr/include/c++/${version} -isystem /usr/include/${multiarch}/c++/${version} '-D__GLIBC_PREREQ(a,b)=0'")
