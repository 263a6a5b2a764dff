// arith: asks for two whole numbers and prints their sum, difference, product
// and single-precision quotient.

// The offset of a file on standard input may pass 2 GiB, also where off_t
// would otherwise have 32 bits (glibc on i386).  The name is POSIX's, not
// one that the program reserves.
#define _FILE_OFFSET_BITS 64 // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdio.h> // getc_unlocked and ftello, which are POSIX
#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 binary32");

// The quotient is the binary32 division of two binary32 values.  Where float
// arithmetic is evaluated wider (FLT_EVAL_METHOD 1 or 2: the x87 unit of
// i386), to_binary32 rounds each value by storing it; the quotient, rounded
// to the wide format and then to binary32, is still the correctly rounded
// one when the wide format has at least 2 * 24 + 2 bits.  A narrower or
// unknown format could print wrong digits.
static_assert(FLT_EVAL_METHOD == 0 || (FLT_EVAL_METHOD == 1 && DBL_MANT_DIG >= (2 * FLT_MANT_DIG) + 2) ||
                      (FLT_EVAL_METHOD == 2 && LDBL_MANT_DIG >= (2 * FLT_MANT_DIG) + 2),
              "float arithmetic must be evaluated in float, or in a format of at least 50 bits");

// -ffast-math and its parts change what is printed (0 / 0 as "-nan").  g++
// defines these macros for each such option, clang++ only the first two, so
// the build files also refuse the options by name and run every build on
// inputs whose results they change.  A name that is no macro is 0 in #if.
#if __FAST_MATH__ || __FINITE_MATH_ONLY__ || __NO_SIGNED_ZEROS__ || __RECIPROCAL_MATH__
#error "arith needs IEEE 754 arithmetic: build it without -ffast-math or any of its parts"
#endif

static void complain(const char *what, const char *reason)
{
	std::fprintf(stderr, "arith: %s: %s\n", what, reason);
}

// The six white-space characters of the input's syntax, compared directly:
// isspace gives the same six in the C locale, which the program never
// leaves, but through a table lookup for every character read.
static bool is_blank(int c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

static bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

// The reason why the rest of the input could not be given back: that of
// the call that failed, or, where a C library fails without one (musl's
// ftello, where the offset that it works out is negative), what failed.
static const char *rest_lost(int error)
{
	return error != 0 ? std::strerror(error) : "zbytek vstupu nelze vratit";
}

// An ftello that fails with ESPIPE says that the input has no offset, as
// some file systems' regular files have none (debugfs, securityfs): what
// was read of it is gone, as a pipe's is, and there is nothing to give
// back.  Once the input has answered its offset, every failed seek, ESPIPE
// too, loses the rest.
static const char *unless_unseekable(int error)
{
	return error == ESPIPE ? nullptr : rest_lost(error);
}

// What differs between POSIX and Windows: reading a character without the
// stream's lock, which a program of one thread does not need; setting up
// the standard streams; and giving the rest of the input back, which
// returns nullptr once it is given back or where there is none, and
// otherwise the reason why it is lost.
#ifdef _WIN32
// C++ on MinGW-w64 gets its C99 printf, which prints "inf" and "nan" where
// the C runtime's would print "1.#INF00".
#if !__USE_MINGW_ANSI_STDIO
#error "arith needs MinGW-w64's C99 printf (__USE_MINGW_ANSI_STDIO)"
#endif

static int next_char()
{
	return _getc_nolock(stdin);
}

// Binary mode, so that the bytes are those of POSIX systems: the C runtime
// adds no carriage return to the output and takes none, nor a Ctrl-Z, from
// the input of a file or a pipe.  (A console itself ends the input at a line
// that begins with Ctrl-Z, in any mode.)  A stream that is not open has a
// negative descriptor, which _setmode must not be given; its failure shows
// when it is used.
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

// Windows' C runtime does not set a file's offset back when stdin is
// flushed (Microsoft documents no such thing, and wine's does not), so it is
// set by hand, to where the stream stands.  Only a file on disk has an
// offset; a pipe, a console or a device has nothing to give back.
static const char *give_back_rest()
{
	const int fd = _fileno(stdin);
	struct _stati64 st = {};
	if (_fstati64(fd, &st) != 0)
		return std::strerror(errno);
	if ((st.st_mode & _S_IFMT) != _S_IFREG)
		return nullptr;
	errno = 0;
	const __int64 at = _ftelli64(stdin);
	if (at < 0)
		return unless_unseekable(errno);
	// A seek that answers another offset than the one asked for has not
	// set it back, whatever it says of errno.
	errno = 0;
	return _lseeki64(fd, at, SEEK_SET) == at ? nullptr : rest_lost(errno);
}
#else
static int next_char()
{
	return getc_unlocked(stdin);
}

static void set_up_streams()
{
	std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
}

// Only a regular file or a block device has an offset that the next reader
// starts from.  What a pipe, a socket, a terminal or any other character
// device gave is gone once read, whatever its seek reports (some report an
// offset that they never move): there is nothing to give back, and that is
// no error, nor is a file that has no offset.  POSIX asks that flushing a
// seekable input set the file offset to just after the last character
// used, and C libraries differ in it: glibc does and reports a seek that
// fails, but for ESPIPE; musl does and reports nothing; others may not seek
// at all.  So the offset is checked against where the stream stands, and
// set by hand only where the flush left it elsewhere.  The flush also
// empties the buffer, which musl would otherwise give back a second time at
// exit.
static const char *give_back_rest()
{
	struct stat st = {};
	if (fstat(STDIN_FILENO, &st) != 0)
		return std::strerror(errno);
	if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
		return nullptr;
	// errno is cleared first, so that a failure that sets none is not
	// taken for an earlier one.
	errno = 0;
	const off_t at = ftello(stdin);
	if (at < 0)
		return unless_unseekable(errno);
	if (std::fflush(stdin) != 0)
		return rest_lost(errno);
	const off_t now = lseek(STDIN_FILENO, 0, SEEK_CUR);
	if (now < 0)
		return rest_lost(errno);
	if (now == at)
		return nullptr;
	// A seek that answers another offset than the one asked for has not
	// set it back, whatever it says of errno.
	errno = 0;
	return lseek(STDIN_FILENO, at, SEEK_SET) == at ? nullptr : rest_lost(errno);
}
#endif

// Reading stops at c, which is put back for the next reader.  Every read
// that ends a number passes here, so a failed read is reported here, while
// errno still holds its reason; failed is the run's own record of it.
static void stop_at(int c, bool &failed)
{
	if (c != EOF) {
		std::ungetc(c, stdin);
	} else if (std::ferror(stdin) != 0) {
		complain("chyba pri cteni vstupu", std::strerror(errno));
		failed = true;
	}
}

// Reads one decimal integer as "%d" would: white space, an optional sign, then
// digits up to the first character that is not one, which is put back.  Unlike
// scanf, digits beyond the 32-bit range are defined: the value saturates and
// the rest of the digits is still consumed.  Returns false, leaving n alone,
// when no integer is there; failed records a failed read.
static bool read_int(std::int32_t &n, bool &failed)
{
	// The stream's error indicator does not stop the C library from reading
	// again, and text that arrives after a failure must not become a number:
	// like scanf, reading ends at the first failure.
	if (failed)
		return false;

	int c = next_char();
	while (is_blank(c))
		c = next_char();

	const bool negative = c == '-';
	if (c == '-' || c == '+')
		c = next_char();
	if (!is_digit(c)) {
		stop_at(c, failed);
		return false;
	}

	// 2147483648 itself is reachable only with a minus sign.
	const std::uint64_t limit = negative ? 2147483648U : 2147483647U;
	std::uint64_t magnitude = 0;
	for (; is_digit(c); c = next_char())
		magnitude = std::min((magnitude * 10) + static_cast<std::uint64_t>(c - '0'), limit);
	stop_at(c, failed);

	const auto value = static_cast<std::int64_t>(magnitude);
	n = static_cast<std::int32_t>(negative ? -value : value);
	return true;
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
// earlier, inside printf: a C library writes there when its buffer is full,
// wine's msvcrt at every newline, and the stream's error indicator keeps
// the failure for a flush that has nothing left to write.  failed is the
// run's own record of a reported failure, so that a run says so once.
static void flush_output(bool &failed)
{
	if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && !failed) {
		complain("chyba pri zapisu vystupu", std::strerror(errno));
		failed = true;
	}
}

// Closes standard output, and reports a write that failed in the closing or,
// as above, inside printf.  Closing also catches a write error that the
// system reports only when the file is closed.
static void close_output(bool &failed)
{
	const bool failed_before = std::ferror(stdout) != 0;
	if ((std::fclose(stdout) != 0 || failed_before) && !failed) {
		complain("chyba pri zapisu vystupu", std::strerror(errno));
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
	bool input_failed = false;

	// Fully buffered, also at a terminal: with glibc the run makes two
	// writes, the prompt and then the report.  (wine's msvcrt writes at
	// every newline whatever the buffering.)
	set_up_streams();

	std::printf("Zadejte dve cela cisla a a b oddelena mezerou:\n");
	// The question must be out before the program waits for the answer, also
	// when the other end of a pipe is a program that waits to read it.
	flush_output(output_failed);

	// An operand that the input does not supply stays 0.
	if (read_int(a, input_failed))
		read_int(b, input_failed);
	// What follows the numbers is left for the next reader, as in
	// (arith; cat) <file: given back now, since a run that a signal ends
	// while it writes never reaches the C library's exit.  A rest that cannot
	// be given back is lost to that reader, which is a failed read.
	if (const char *why = give_back_rest(); why != nullptr && !input_failed) {
		complain("chyba pri cteni vstupu", why);
		input_failed = true;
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
	return output_failed || input_failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
