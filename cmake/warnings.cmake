# arith_options: the C++ dialect and the warnings of every target of the
# project and of its suite, which CMAKE_COMPILE_WARNING_AS_ERROR makes
# errors (the dev presets and CI set it).
set(CMAKE_CXX_EXTENSIONS OFF)
add_library(arith_options INTERFACE)
target_compile_features(arith_options INTERFACE cxx_std_20)
target_compile_options(arith_options INTERFACE
	-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
	-Wdouble-promotion -Wformat=2 -Wold-style-cast -Wcast-qual)
