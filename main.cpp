// arith: asks for two whole numbers and prints their sum, difference, product
// and single-precision quotient.

// The offset of a file on standard input may pass 2 GiB, also where off_t
// would otherwise have 32 bits (glibc on i386).
#define _FILE_OFFSET_BITS 64 // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 binary32");

// Where float arithmetic is evaluated wider (the x87 unit of i386), a
// quotient rounded to the wide format and then to binary32 is still the
// correctly rounded one if that format has at least 2 * 24 + 2 bits.
static_assert(FLT_EVAL_METHOD == 0 || (FLT_EVAL_METHOD == 1 && DBL_MANT_DIG >= (2 * FLT_MANT_DIG) + 2) ||
                      (FLT_EVAL_METHOD == 2 && LDBL_MANT_DIG >= (2 * FLT_MANT_DIG) + 2),
              "float arithmetic must be evaluated in float, or in a format of at least 50 bits");

// -ffast-math and its parts change what is printed (0 / 0 as "-nan").  g++
// defines all four macros, clang++ the first two; cmake/ieee754.cmake
// catches the rest.
#if __FAST_MATH__ || __FINITE_MATH_ONLY__ || __NO_SIGNED_ZEROS__ || __RECIPROCAL_MATH__
#error "arith needs IEEE 754 arithmetic: build it without -ffast-math or any of its parts"
#endif

static const char read_failed[] = "chyba pri cteni vstupu";
static const char write_failed[] = "chyba pri zapisu vystupu";

static void complain(const char *what, const char *reason)
{
	std::fprintf(stderr, "arith: %s: %s\n", what, reason);
}

#ifdef _WIN32
// C++ on MinGW-w64 gets its C99 printf, which prints "inf" and "nan" where
// the C runtime's would print "1.#INF00".
#if !__USE_MINGW_ANSI_STDIO
#error "arith needs MinGW-w64's C99 printf (__USE_MINGW_ANSI_STDIO)"
#endif

// Binary mode, so that the bytes are those of POSIX systems: the C runtime
// adds no carriage return to the output, and drops none, nor a Ctrl-Z, from
// a file or a pipe.  A stream that is not open has a negative descriptor,
// which _setmode must not get; its failure shows when it is used.
static void binary_mode(std::FILE *stream)
{
	if (const int fd = _fileno(stream); fd >= 0)
		_setmode(fd, _O_BINARY);
}

static void set_up_streams()
{
	binary_mode(stdin);
	binary_mode(stdout);
	binary_mode(stderr);
	std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
}

static std::int64_t read_input(char *to, std::size_t size)
{
	return _read(0, to, static_cast<unsigned>(size));
}

static std::int64_t seek_input(std::int64_t to, int whence)
{
	return _lseeki64(0, to, whence);
}

// arith sets the offset of a file on disk only.
static bool has_offset(int &error)
{
	struct _stati64 st = {};
	error = _fstati64(0, &st) != 0 ? errno : 0;
	return error == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}
#else
static void set_up_streams()
{
	std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
}

static std::int64_t read_input(char *to, std::size_t size)
{
	return read(STDIN_FILENO, to, size);
}

static std::int64_t seek_input(std::int64_t to, int whence)
{
	return lseek(STDIN_FILENO, to, whence);
}

// arith sets the offset of a regular file or a block device only.
static bool has_offset(int &error)
{
	struct stat st = {};
	error = fstat(STDIN_FILENO, &st) != 0 ? errno : 0;
	return error == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}
#endif

// Standard input, read through this buffer and not the C library's, so that
// the C library holds none of it and moves no offset at exit: where the
// next reader starts is set by arith alone.
struct Input {
	// Not cleared: only bytes that a read gave are used.
	std::array<char, 4096> buffer;
	std::size_t next = 0;         // the next byte of buffer to use
	std::size_t end = 0;          // the end of what the last read gave
	std::int64_t read_before = 0; // the bytes read before those in buffer
	std::int64_t offset = -1;     // the offset before the first read, where arith sets one
	bool started = false;
	bool ended = false;     // at the end of the input or a failed read: no more reads
	bool failed = false;    // a failed read, reported
	bool rest_lost = false; // the next reader cannot start after the numbers
	int why_lost = 0;       // errno's reason for that, or 0 where there is none
};

// The offset where the input starts, asked once, before the first read.  A
// first seek that fails with ESPIPE means the file has no offset (some files
// of debugfs and securityfs): arith sets none, as for a pipe.
static void find_start(Input &in)
{
	if (!has_offset(in.why_lost)) {
		in.rest_lost = in.why_lost != 0;
		return;
	}
	errno = 0;
	in.offset = seek_input(0, SEEK_CUR);
	if (in.offset < 0 && errno != ESPIPE) {
		in.rest_lost = true;
		in.why_lost = errno;
	}
}

// Reads the next buffer's worth; false at the end of the input or at the
// first failed read, reported at once while errno holds its reason: text
// that arrives later must not become a number.  A read that a signal
// interrupts is no failure and is made again.  Out of line, so that
// next_char, the path of every byte, stays small enough to inline.
[[gnu::noinline]] static bool refill(Input &in)
{
	if (in.ended)
		return false;
	if (!in.started) {
		find_start(in);
		in.started = true;
	}
	in.read_before += static_cast<std::int64_t>(in.end);
	in.next = 0;
	in.end = 0;
	std::int64_t n = 0;
	do
		n = read_input(in.buffer.data(), in.buffer.size());
	while (n < 0 && errno == EINTR);
	if (n <= 0) {
		if (n < 0) {
			complain(read_failed, std::strerror(errno));
			in.failed = true;
		}
		in.ended = true;
		return false;
	}
	in.end = static_cast<std::size_t>(n);
	return true;
}

static int next_char(Input &in)
{
	if (in.next == in.end && !refill(in))
		return EOF;
	return static_cast<unsigned char>(in.buffer[in.next++]);
}

// The character after a number, or one that began none, stays unused.
static void put_back(Input &in, int c)
{
	if (c != EOF)
		--in.next;
}

// The six white-space characters of "%d", compared directly: isspace gives
// the same six in the C locale, through a table lookup.
static bool is_blank(int c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

static bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

// Reads one decimal integer as "%d" would.  Unlike scanf, digits beyond the
// 32-bit range are defined: the value saturates, and all the digits are read.
static bool read_int(Input &in, std::int32_t &n)
{
	int c = next_char(in);
	while (is_blank(c))
		c = next_char(in);

	const bool negative = c == '-';
	if (c == '-' || c == '+')
		c = next_char(in);
	if (!is_digit(c)) {
		put_back(in, c);
		return false;
	}

	// 2147483648 itself is reachable only with a minus sign.
	const std::uint64_t limit = negative ? 2147483648U : 2147483647U;
	std::uint64_t magnitude = 0;
	for (; is_digit(c); c = next_char(in))
		magnitude = std::min((magnitude * 10) + static_cast<std::uint64_t>(c - '0'), limit);
	put_back(in, c);

	const auto value = static_cast<std::int64_t>(magnitude);
	n = static_cast<std::int32_t>(negative ? -value : value);
	return true;
}

// Where text read remains after the numbers, sets the offset just after the
// last character used, and returns the reason where it cannot.  A seek that
// answers another offset than the one asked for has not set it, and errno
// may then hold no reason.
static const char *leave_rest(Input &in)
{
	if (in.next == in.end)
		return nullptr;
	if (!in.rest_lost && in.offset >= 0) {
		const std::int64_t to = in.offset + in.read_before + static_cast<std::int64_t>(in.next);
		errno = 0;
		in.rest_lost = seek_input(to, SEEK_SET) != to;
		in.why_lost = errno;
	}
	if (!in.rest_lost)
		return nullptr;
	return in.why_lost != 0 ? std::strerror(in.why_lost) : "zbytek vstupu nelze vratit";
}

// Signed overflow is undefined in C++, unsigned arithmetic wraps modulo 2^32,
// and since C++20 the conversion back to int32_t is modular too: together
// they give two's-complement wrap-around with no undefined behaviour.
static std::int32_t wrapping_sum(std::int32_t x, std::int32_t y)
{
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
}

static std::int32_t wrapping_difference(std::int32_t x, std::int32_t y)
{
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(y));
}

static std::int32_t wrapping_product(std::int32_t x, std::int32_t y)
{
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(y));
}

// Where float arithmetic is evaluated wider, storing a value is what rounds
// it to binary32, and a volatile object must really be stored and read back.
static float to_binary32(float x)
{
#if FLT_EVAL_METHOD != 0
	volatile float stored = x;
	return stored;
#else
	return x;
#endif
}

// A NaN prints as "nan" whatever its sign; 0.0f / 0.0f on x86-64 has the sign
// bit set, and the C library would print "-nan".  Every other value keeps
// its sign, so -0.0 still prints as -0.000000.
static double printable(float x)
{
	return std::isnan(x) ? std::fabs(static_cast<double>(x)) : static_cast<double>(x);
}

// Sends what standard output holds, and reports a write that failed here or
// earlier inside printf (where a C library writes when its buffer is full,
// wine's msvcrt at every newline), which the stream's error indicator keeps.
// failed records a reported failure, so that a run reports it once.
static void flush_output(bool &failed)
{
	if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && !failed) {
		complain(write_failed, std::strerror(errno));
		failed = true;
	}
}

// Closes standard output, and reports a write that failed in the closing or,
// as above, inside printf: some systems report a write error only at close.
static void close_output(bool &failed)
{
	const bool failed_before = std::ferror(stdout) != 0;
	if ((std::fclose(stdout) != 0 || failed_before) && !failed) {
		complain(write_failed, std::strerror(errno));
		failed = true;
	}
}

int main()
{
	std::int32_t a = 0;
	std::int32_t b = 0;
	std::int32_t vyslInt = 0;
	float vyslReal = 0.0F;

	bool output_failed = false;
	Input in;

	// Fully buffered, also at a terminal: with glibc the run makes two
	// writes, the prompt and then the report.
	set_up_streams();

	std::printf("Zadejte dve cela cisla a a b oddelena mezerou:\n");
	// The question must be out before the program waits for the answer, also
	// when the other end of a pipe is a program that waits to read it.
	flush_output(output_failed);

	// An operand that the input does not supply stays 0.
	if (read_int(in, a))
		read_int(in, b);
	// As POSIX asks of a standard utility that ends before the end of a
	// seekable input, the offset is left just past the last byte used: in
	// (arith; cat) <file, cat reads what follows the numbers.  Before the
	// results, as a signal may end the run while it writes them.
	if (const char *why = leave_rest(in); why != nullptr && !in.failed) {
		complain(read_failed, why);
		in.failed = true;
	}

	vyslInt = wrapping_sum(a, b);
	std::printf("%d + %d = %d\n", a, b, vyslInt);
	vyslInt = wrapping_difference(a, b);
	std::printf("%d - %d = %d\n", a, b, vyslInt);
	vyslInt = wrapping_product(a, b);
	std::printf("%d * %d = %d\n", a, b, vyslInt);

	// A zero divisor gives an infinity or a NaN and no trap: floating-point
	// exceptions stay masked, as they are when a process starts.
	vyslReal = to_binary32(to_binary32(static_cast<float>(a)) / to_binary32(static_cast<float>(b)));
	std::printf("%d / %d = %f\n", a, b, printable(vyslReal));

	close_output(output_failed);
	return output_failed || in.failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
