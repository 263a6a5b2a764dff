#include "model.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <optional>

namespace model {

namespace {

// The number that begins after white space at pos, if one does, with pos
// moved past it.  The digits are judged as text, leading zeros dropped, so
// that a number of any length compares with the limits without arithmetic.
std::optional<std::int32_t> number(std::string_view input, std::size_t &pos)
{
	const std::size_t start = input.find_first_not_of(" \t\n\v\f\r", pos);
	if (start == std::string_view::npos)
		return std::nullopt;
	const bool negative = input[start] == '-';
	const std::size_t first = input[start] == '-' || input[start] == '+' ? start + 1 : start;
	const std::size_t end = std::min(input.find_first_not_of("0123456789", first), input.size());
	if (end == first)
		return std::nullopt;
	pos = end;

	std::string_view digits = input.substr(first, end - first);
	digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
	const std::string_view limit = negative ? "2147483648" : "2147483647";
	if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
		digits = limit;
	std::int64_t magnitude = 0;
	for (const char d : digits)
		magnitude = (magnitude * 10) + (d - '0');
	return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// The whole numbers wrap through 64-bit arithmetic, where the program's go
// through 32-bit unsigned values, so that the two share no mistake.
std::int32_t wrap(std::int64_t exact)
{
	const std::int64_t low = ((exact % 4294967296) + 4294967296) % 4294967296;
	return static_cast<std::int32_t>(low >= 2147483648 ? low - 4294967296 : low);
}

// The quotient goes through binary64 division, rounded afterwards to
// binary32: binary64 has more than twice binary32's precision plus two bits,
// so that double rounding is exact.  Its six decimals are then taken from the
// float's exact value M * 2^E in integer arithmetic, ties to even.
std::string quotient_text(std::int32_t a, std::int32_t b)
{
	if (b == 0 && a == 0)
		return "nan";
	if (b == 0)
		return a > 0 ? "inf" : "-inf";
	const auto q = static_cast<float>(static_cast<double>(static_cast<float>(a)) /
	                                  static_cast<double>(static_cast<float>(b)));
	const auto bits = std::bit_cast<std::uint32_t>(q);
	const std::uint32_t field = (bits >> 23) & 0xFF;
	const std::uint64_t m = (bits & 0x7FFFFF) | (field != 0 ? 0x800000 : 0);
	const int e = (field != 0 ? static_cast<int>(field) : 1) - 150;

	std::uint64_t millionths = 0; // |q| * 10^6, rounded
	if (e >= 0) {
		millionths = (m << e) * 1000000; // |q| <= 2^31, so e <= 8 and this fits
	} else {
		const std::uint64_t n = m * 1000000; // below 2^44
		const int k = -e;
		if (k < 64) {
			const std::uint64_t whole = n >> k;
			const std::uint64_t rest = n - (whole << k);
			const std::uint64_t half = std::uint64_t{1} << (k - 1);
			millionths = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
		}
	}
	std::array<char, 32> text{};
	std::snprintf(text.data(), text.size(), "%s%llu.%06llu", (bits >> 31) != 0 ? "-" : "",
	              static_cast<unsigned long long>(millionths / 1000000),
	              static_cast<unsigned long long>(millionths % 1000000));
	return text.data();
}

} // namespace

Operands read(std::string_view input)
{
	Operands o;
	std::size_t pos = 0;
	if (const auto a = number(input, pos)) {
		o.a = *a;
		if (const auto b = number(input, pos))
			o.b = *b;
	}
	return o;
}

std::string report(std::int32_t a, std::int32_t b)
{
	const std::string x = std::to_string(a);
	const std::string y = std::to_string(b);
	const std::int64_t a64 = a;
	const std::int64_t b64 = b;
	return prompt + x + " + " + y + " = " + std::to_string(wrap(a64 + b64)) + "\n" + x + " - " + y +
	       " = " + std::to_string(wrap(a64 - b64)) + "\n" + x + " * " + y + " = " +
	       std::to_string(wrap(a64 * b64)) + "\n" + x + " / " + y + " = " + quotient_text(a, b) + "\n";
}

} // namespace model
