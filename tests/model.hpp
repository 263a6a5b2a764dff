// An independent model of what arith writes for an input: how it reads the
// two numbers and the report it makes of them.  It shares no code with the
// program, so that the suite and the fuzzing campaign can judge its output.

#ifndef ARITH_TESTS_MODEL_HPP
#define ARITH_TESTS_MODEL_HPP

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

inline const std::string prompt = "Zadejte dve cela cisla a a b oddelena mezerou:\n";

struct Operands {
	std::int32_t a = 0;
	std::int32_t b = 0;

	bool operator==(const Operands &) const = default;
};

// The two numbers at the start of input, an operand that it does not supply
// being 0; digits beyond the 32-bit range give the nearest limit.
Operands read(std::string_view input);

// The program's whole standard output for the operands: the prompt and the
// four result lines.
std::string report(std::int32_t a, std::int32_t b);

} // namespace model

#endif
