// arith-model: writes what arith must write to standard output for the
// input on standard input, from the model alone.  The fuzzing campaign
// compares the program's output with it.

#include "model.hpp"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main()
{
	const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
	if (std::cin.bad()) {
		std::perror("arith-model: reading the input");
		return 1;
	}
	const model::Operands o = model::read(input);
	std::cout << model::report(o.a, o.b) << std::flush;
	return std::cout ? 0 : 1;
}
