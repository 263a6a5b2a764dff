// The suite's cases, in tables of named rows.

#include "harness.hpp"
#include "model.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <utility>

namespace {

using namespace harness; // NOLINT(google-build-using-namespace): the suite's own vocabulary
using model::prompt;
using model::report;

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

// A row prints as its name in listings and failures.
template <typename Row>
concept Named = std::is_same_v<decltype(Row::name), const char *>;

template <Named Row>
std::ostream &operator<<(std::ostream &os, const Row &row)
{
	return os << row.name;
}

// The report, written out by hand, for the arithmetic and formatting that
// matter: wrap-around, binary32 rounding, ties at the sixth decimal, negative
// zero and the three results of a zero divisor.
struct ReportCase {
	const char *name;
	const char *input;
	const char *lines; // the four lines after the prompt
};

class Report : public testing::TestWithParam<ReportCase> {};

TEST_P(Report, PrintsTheFourLines)
{
	const ReportCase &c = GetParam();
	EXPECT_EQ(success(prompt + c.lines), run_arith(c.input)) << "input \"" << c.input << "\"";
}

const ReportCase report_cases[] = {
	{"simple", "7 2\n", "7 + 2 = 9\n7 - 2 = 5\n7 * 2 = 14\n7 / 2 = 3.500000\n"},
	{"rounded_quotient", "10 3\n", "10 + 3 = 13\n10 - 3 = 7\n10 * 3 = 30\n10 / 3 = 3.333333\n"},
	{"single_precision_quotient", "100000 3\n",
         "100000 + 3 = 100003\n100000 - 3 = 99997\n100000 * 3 = 300000\n100000 / 3 = 33333.332031\n"},
	{"dividend_rounded_to_float", "16777217 1\n",
         "16777217 + 1 = 16777218\n16777217 - 1 = 16777216\n16777217 * 1 = 16777217\n"
         "16777217 / 1 = 16777216.000000\n"},
	{"sum_wraps", "2147483647 1\n",
         "2147483647 + 1 = -2147483648\n2147483647 - 1 = 2147483646\n2147483647 * 1 = 2147483647\n"
         "2147483647 / 1 = 2147483648.000000\n"},
	{"smallest_by_minus_one", "-2147483648 -1\n",
         "-2147483648 + -1 = 2147483647\n-2147483648 - -1 = -2147483647\n-2147483648 * -1 = -2147483648\n"
         "-2147483648 / -1 = 2147483648.000000\n"},
	{"product_wraps_negative", "46341 46341\n",
         "46341 + 46341 = 92682\n46341 - 46341 = 0\n46341 * 46341 = -2147479015\n46341 / 46341 = 1.000000\n"},
	{"product_wraps_to_zero", "65536 65536\n",
         "65536 + 65536 = 131072\n65536 - 65536 = 0\n65536 * 65536 = 0\n65536 / 65536 = 1.000000\n"},
	{"tie_to_even_down", "1 128\n", "1 + 128 = 129\n1 - 128 = -127\n1 * 128 = 128\n1 / 128 = 0.007812\n"},
	{"tie_to_even_up", "3 128\n", "3 + 128 = 131\n3 - 128 = -125\n3 * 128 = 384\n3 / 128 = 0.023438\n"},
	{"tie_in_float_value", "123456789 1000\n",
         "123456789 + 1000 = 123457789\n123456789 - 1000 = 123455789\n123456789 * 1000 = -1097262584\n"
         "123456789 / 1000 = 123456.789062\n"},
	{"negative_zero", "0 -5\n", "0 + -5 = -5\n0 - -5 = 5\n0 * -5 = 0\n0 / -5 = -0.000000\n"},
	{"negative_rounds_to_zero", "-1 3000000\n",
         "-1 + 3000000 = 2999999\n-1 - 3000000 = -3000001\n-1 * 3000000 = -3000000\n-1 / 3000000 = "
         "-0.000000\n"},
	{"positive_by_zero", "5 0\n", "5 + 0 = 5\n5 - 0 = 5\n5 * 0 = 0\n5 / 0 = inf\n"},
	{"negative_by_zero", "-5 0\n", "-5 + 0 = -5\n-5 - 0 = -5\n-5 * 0 = 0\n-5 / 0 = -inf\n"},
	{"zero_by_zero_unsigned_nan", "0 0\n", "0 + 0 = 0\n0 - 0 = 0\n0 * 0 = 0\n0 / 0 = nan\n"},
	{"negative_divisor", "3 -4\n", "3 + -4 = -1\n3 - -4 = 7\n3 * -4 = -12\n3 / -4 = -0.750000\n"},
};

INSTANTIATE_TEST_SUITE_P(Arith, Report, testing::ValuesIn(report_cases), row_name<ReportCase>);

// How the input is read: each row gives the input, the operands it must
// come out as, whose report is the model's, and where a file that holds it
// is left, just after the last character used.  Each row is fed through a
// pipe and from a file.  The rows test the model's reader too, which the
// fuzzing campaign relies on.
struct InputCase {
	const char *name;
	std::string input;
	std::int32_t a;
	std::int32_t b;
	off_t offset;
	off_t start = 0; // where the input begins in the file, after a hole
};

class Input : public testing::TestWithParam<InputCase> {};

TEST_P(Input, ReadsTheOperands)
{
	const InputCase &c = GetParam();
	const std::string shown =
		"\"" + c.input.substr(0, 80) + "\" (" + std::to_string(c.input.size()) + " bytes)";
	EXPECT_EQ(success(report(c.a, c.b)), run_arith(c.input)) << "input " << shown << " through a pipe";
	EXPECT_EQ(success(report(c.a, c.b), c.start + c.offset),
	          run_arith(c.input, {.in = Stream::file, .file_start = c.start}))
		<< "input " << shown << " from a file";
	const model::Operands read = model::read(c.input);
	EXPECT_EQ(std::pair(c.a, c.b), std::pair(read.a, read.b)) << "the model reads the input otherwise";
}

const InputCase input_cases[] = {
	// Accepted forms.
	{"leading_plus", "+5 2", 5, 2, 4},
	{"minus_zero", "-0 -0", 0, 0, 5},
	{"leading_zeros", "0007 -0002", 7, -2, 10},
	{"leading_zero_is_not_octal", "010 -010", 10, -10, 8},
	{"hex_prefix_is_zero_then_text", "0x10 5", 0, 0, 1},
	{"every_white_space", " \t\n\v\f\r7 \t\n\v\f\r2", 7, 2, 14},
	{"two_lines", "3\n4\n", 3, 4, 3},
	{"crlf_lines", "3\r\n4\r\n", 3, 4, 4},
	{"no_blank_before_minus", "3-4", 3, -4, 3},
	{"no_blank_before_plus", "3+4", 3, 4, 3},
	{"no_newline_at_end", "7 2", 7, 2, 3},
	{"range_limits", "2147483647 -2147483648", int_max, int_min, 22},
	{"text_after_second", "7 2 9\n", 7, 2, 3},
	{"letters_after_second", "7 2abc", 7, 2, 3},
	{"megabyte_after_second", "7 2 " + std::string(1 << 20, 'x'), 7, 2, 3},
	// Operands that the input does not supply are 0.
	{"empty", "", 0, 0, 0},
	{"only_white_space", " \n\t\r\n", 0, 0, 5},
	{"letters", "abc", 0, 0, 0},
	{"letter_then_number", "x 5", 0, 0, 0},
	{"first_only", "7", 7, 0, 1},
	{"letter_for_second", "7 x", 7, 0, 2},
	{"decimal_point", "3.5 2", 3, 0, 1},
	{"sign_then_blank", "- 5", 0, 0, 1},
	{"two_signs", "--5 2", 0, 0, 1},
	{"sign_at_end", "7 +", 7, 0, 3},
	{"nul_byte", std::string("\0 7 2", 5), 0, 0, 0},
	// Each character class at its edges: white space is \t to \r and the
	// blank, digits 0 to 9, and the signs + and - alone (',' lies between
	// them in ASCII).
	{"backspace_is_not_blank", "\b7 2", 0, 0, 0},
	{"shift_out_is_not_blank", "\x0e 7 2", 0, 0, 0},
	{"unit_separator_is_not_blank", "\x1f 7 2", 0, 0, 0},
	{"slash_is_not_digit", "7/2", 7, 0, 1},
	{"colon_is_not_digit", "7:2", 7, 0, 1},
	{"star_is_not_sign", "*3 4", 0, 0, 0},
	{"comma_is_not_sign", ",3 4", 0, 0, 0},
	{"full_stop_is_not_sign", ".3 4", 0, 0, 0},
	{"ctrl_z_is_not_blank", "7\x1a 2", 7, 0, 1},
	{"no_break_space_is_not_blank", "\u00A07 2", 0, 0, 0},
	// Text files as Windows editors may write them.
	{"utf8_byte_order_mark",
         "\xEF\xBB\xBF"
         "7 2",
         0, 0, 0},
	{"utf16_little_endian",
         std::string("\xFF\xFE"
                     "7\0 \0"
                     "2\0",
                     8),
         0, 0, 0},
	// Digits beyond the 32-bit range saturate, and all of them are consumed.
	{"just_above_largest", "2147483648 1", int_max, 1, 12},
	{"just_below_smallest", "-2147483649 1", int_min, 1, 13},
	{"eleven_digits", "99999999999 5", int_max, 5, 13},
	{"twenty_digits_negative", "5 -99999999999999999999", 5, int_min, 23},
	{"plus_with_many_digits", "+4294967303 0", int_max, 0, 13},
	{"hundred_thousand_digits", std::string(100000, '9') + " 3", int_max, 3, 100002},
	{"hundred_thousand_digits_negative", "-" + std::string(100000, '8') + "\n-3", int_min, -3, 100004},
	{"hundred_thousand_leading_zeros", std::string(100000, '0') + "7 2", 7, 2, 100003},
	{"saturates_past_64_bits", "18446744073709551617 2", int_max, 2, 22},
	// The rest left from inside a buffer read far into the file, and from
	// past 2 GiB, where an off_t of 32 bits cannot say where it stands.
	{"rest_after_hundred_thousand_digits", std::string(100000, '9') + " 2\nrest", int_max, 2, 100002},
	{"past_2_gib", "7 2\nrest", 7, 2, 3, off_t{3} << 30},
};

INSTANTIATE_TEST_SUITE_P(Arith, Input, testing::ValuesIn(input_cases), row_name<InputCase>);

std::string read_error(int error)
{
	return "arith: chyba pri cteni vstupu: " + reason(error) + "\n";
}

std::string write_error(int error)
{
	return "arith: chyba pri zapisu vystupu: " + reason(error) + "\n";
}

// Failed reads and writes: for each stream that fails, one line on standard
// error naming the program and the system's reason, and status 1; what can
// still be written is.
struct IoCase {
	const char *name;
	Stream in;
	Stream out;
	Outcome expected;
	std::optional<Outcome> on_windows{};
};

class IoFailure : public testing::TestWithParam<IoCase> {};

TEST_P(IoFailure, IsReportedWhereItHappens)
{
	const IoCase &c = GetParam();
	SKIP_WITHOUT({c.in, c.out});
	EXPECT_EQ(on_this_platform(c.expected, c.on_windows), run_arith("7 2\n", {.in = c.in, .out = c.out}));
}

const IoCase io_cases[] = {
	{"output_to_full_device",
         Stream::pipe,
         Stream::full_device,
         {.err = write_error(ENOSPC), .status = 1}},
	{"output_closed", Stream::pipe, Stream::closed, {.err = write_error(EBADF), .status = 1}},
	{"output_read_only", Stream::pipe, Stream::directory, {.err = write_error(EBADF), .status = 1}},
	// The program does not wait for input that has not come yet.
	{"input_nonblocking_empty",
         Stream::empty_nonblocking_pipe,
         Stream::pipe,
         {.out = report(0, 0), .err = read_error(EAGAIN), .status = 1}},
	{"input_is_directory",
         Stream::directory,
         Stream::pipe,
         {.out = report(0, 0), .err = read_error(EISDIR), .status = 1},
         {{.out = report(0, 0), .err = read_error(EINVAL), .status = 1}}},
	{"input_closed",
         Stream::closed,
         Stream::pipe,
         {.out = report(0, 0), .err = read_error(EBADF), .status = 1},
         {{.out = report(0, 0), .err = read_error(EINVAL), .status = 1}}},
	{"both",
         Stream::directory,
         Stream::full_device,
         {.err = write_error(ENOSPC) + read_error(EISDIR), .status = 1},
         {{.err = write_error(ENOSPC) + read_error(EINVAL), .status = 1}}},
};

INSTANTIATE_TEST_SUITE_P(Arith, IoFailure, testing::ValuesIn(io_cases), row_name<IoCase>);

// One seek of a file on standard input fails, or answers without moving.
// The input is 40 blanks, "7 2", a newline and "rest", read at once: the
// offset is 43 where the rest is left, and 48 where it is lost and reported.
// A first seek that fails with ESPIPE means a file with no offset.
struct SeekCase {
	const char *name;
	Fault fault;
	Outcome expected;
	std::string input = std::string(40, ' ') + "7 2\nrest";
};

class OneSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(OneSeek, LeavesTheNextReaderWhatTheProgramReports)
{
	const SeekCase &c = GetParam();
	SKIP_WITHOUT({Stream::file}, c.fault);
	EXPECT_EQ(c.expected, run_arith(c.input, {.in = Stream::file, .fault = c.fault}));
}

const SeekCase seek_cases[] = {
	{"first_fails_with_espipe", {Fault::seek, 1, ESPIPE}, {.out = report(7, 2), .offset = 48}},
	{"second_fails_with_espipe",
         {Fault::seek, 2, ESPIPE},
         {.out = report(7, 2), .err = read_error(ESPIPE), .status = 1, .offset = 48}},
	{"third_fails_with_espipe", {Fault::seek, 3, ESPIPE}, {.out = report(7, 2), .offset = 43}},
	{"fourth_fails_with_espipe", {Fault::seek, 4, ESPIPE}, {.out = report(7, 2), .offset = 43}},
	{"first_fails_with_eio",
         {Fault::seek, 1, EIO},
         {.out = report(7, 2), .err = read_error(EIO), .status = 1, .offset = 48}},
	{"second_fails_with_eio",
         {Fault::seek, 2, EIO},
         {.out = report(7, 2), .err = read_error(EIO), .status = 1, .offset = 48}},
	{"third_fails_with_eio", {Fault::seek, 3, EIO}, {.out = report(7, 2), .offset = 43}},
	{"fourth_fails_with_eio", {Fault::seek, 4, EIO}, {.out = report(7, 2), .offset = 43}},
	// Where the numbers end the input, nothing is left to lose.
	{"first_fails_with_eio_at_the_end", {Fault::seek, 1, EIO}, {.out = report(7, 2), .offset = 3}, "7 2"},
	// Where a seek fails and the system gives no reason, the program does.
	{"answers_without_moving",
         {Fault::stuck_seeks},
         {.out = report(7, 2),
          .err = "arith: chyba pri cteni vstupu: zbytek vstupu nelze vratit\n",
          .status = 1,
          .offset = 48}},
};

INSTANTIATE_TEST_SUITE_P(Arith, OneSeek, testing::ValuesIn(seek_cases), row_name<SeekCase>);

// A read that a signal interrupts fails with EINTR, and is made again: the
// first read, and the second where the numbers lie past the first read's
// 4096 bytes.
struct InterruptedCase {
	const char *name;
	Stream in;
	Fault fault;
	std::string input;
	off_t offset = -1; // just after the "2", in a file
};

class InterruptedRead : public testing::TestWithParam<InterruptedCase> {};

TEST_P(InterruptedRead, IsMadeAgain)
{
	const InterruptedCase &c = GetParam();
	SKIP_WITHOUT({c.in}, c.fault);
	EXPECT_EQ(success(report(7, 2), c.offset), run_arith(c.input, {.in = c.in, .fault = c.fault}));
}

const std::string past_first_read = std::string(5000, ' ') + "7 2\nrest";

const InterruptedCase interrupted_cases[] = {
	{"first_from_a_file", Stream::file, {Fault::read, 1, EINTR}, "7 2\nrest", 3},
	{"first_from_a_pipe", Stream::pipe, {Fault::read, 1, EINTR}, "7 2\nrest"},
	{"second_from_a_file", Stream::file, {Fault::read, 2, EINTR}, past_first_read, 5003},
	{"second_from_a_pipe", Stream::pipe, {Fault::read, 2, EINTR}, past_first_read},
};

INSTANTIATE_TEST_SUITE_P(Arith, InterruptedRead, testing::ValuesIn(interrupted_cases),
                         row_name<InterruptedCase>);

// Devices on standard input, which are no error: arith sets no offset of a
// character device, and sets a block device's as a file's.
struct DeviceInputCase {
	const char *name;
	Stream in;
	Outcome expected;
};

class DeviceInput : public testing::TestWithParam<DeviceInputCase> {};

TEST_P(DeviceInput, IsNoError)
{
	const DeviceInputCase &c = GetParam();
	SKIP_WITHOUT({c.in});
	EXPECT_EQ(c.expected, run_arith("7 2\n", {.in = c.in}));
}

// /dev/zero's NUL bytes begin no number.
const DeviceInputCase device_input_cases[] = {
	{"character_device", Stream::character_device, success(report(0, 0))},
	{"block_device", Stream::block_device, success(report(7, 2), 3)},
};

INSTANTIATE_TEST_SUITE_P(Arith, DeviceInput, testing::ValuesIn(device_input_cases),
                         row_name<DeviceInputCase>);

// Character devices of every kind as standard input are no error.  Their
// bytes are not the test's, so the operands are taken from the sum line,
// and the report judged as theirs.
struct DeviceCase {
	const char *name;
	const char *path;
};

class Device : public testing::TestWithParam<DeviceCase> {};

TEST_P(Device, GivesNothingBack)
{
	const DeviceCase &c = GetParam();
	if (const std::string why = unreadable(c.path); !why.empty())
		GTEST_SKIP() << why;
	const Outcome got = run_arith("", {.in = Stream::character_device, .device = c.path});
	// The sum line, "a + b = ...", after the prompt.
	std::int32_t a = 0;
	std::int32_t b = 0;
	const char *const end = got.out.data() + got.out.size();
	if (got.out.size() > prompt.size()) {
		const char *plus = std::from_chars(got.out.data() + prompt.size(), end, a).ptr;
		if (end - plus > 3)
			std::from_chars(plus + 3, end, b);
	}
	EXPECT_EQ(success(report(a, b)), got) << c.path << " as standard input";
}

// The null device ends at once, the full one reads as NUL bytes, the
// random ones give random bytes, the kernel's log its first record, and
// the latency device the four bytes of a number.
const DeviceCase device_cases[] = {
	{"null", "/dev/null"},       {"full", "/dev/full"},       {"random", "/dev/random"},
	{"urandom", "/dev/urandom"}, {"kernel_log", "/dev/kmsg"}, {"cpu_dma_latency", "/dev/cpu_dma_latency"},
};

INSTANTIATE_TEST_SUITE_P(Arith, Device, testing::ValuesIn(device_cases), row_name<DeviceCase>);

// The rest is left before the results are written, so that a run that a
// signal ends while it writes leaves it too: from the first buffer read,
// and from one read far into the input, of a file and of a block device.
struct GiveBackCase {
	const char *name;
	Stream in;
};

class GivesTheRestBack : public testing::TestWithParam<GiveBackCase> {};

TEST_P(GivesTheRestBack, BeforeWriting)
{
	const GiveBackCase &c = GetParam();
	SKIP_WITHOUT({c.in, Stream::short_file});
	for (const auto &[input, offset] :
	     {std::pair<std::string, off_t>{"7 2 rest", 3}, {std::string(100000, '9') + " 2 rest", 100002}}) {
		EXPECT_EQ(Outcome({.out = prompt, .status = 128 + SIGXFSZ, .offset = offset}),
		          run_arith(input, {.in = c.in, .out = Stream::short_file}))
			<< "input \"" << input.substr(0, 20) << "\" (" << input.size() << " bytes)";
	}
}

const GiveBackCase give_back_cases[] = {
	{"file", Stream::file},
	{"block_device", Stream::block_device},
};

INSTANTIATE_TEST_SUITE_P(Arith, GivesTheRestBack, testing::ValuesIn(give_back_cases), row_name<GiveBackCase>);

// The reader of standard output goes away after the prompt, and then the
// answer comes: the results cannot be written.
struct HangUpCase {
	const char *name;
	Setup setup;
	Outcome expected;
	std::optional<Outcome> on_windows{};
};

class HangUp : public testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, AfterThePrompt)
{
	const HangUpCase &c = GetParam();
	SKIP_WITHOUT({c.setup.out});
	Child child = spawn_arith("7 2\n", c.setup);
	await_line(child, child.out, child.got.out);
	close_fd(child.out);
	EXPECT_EQ(on_this_platform(c.expected, c.on_windows), finish(child));
}

// Windows has no SIGPIPE: the write fails, and wine gives its reason as an
// invalid argument.
const HangUpCase hang_up_cases[] = {
	{"pipe_ends_by_sigpipe",
         {},
         {.out = prompt, .status = 128 + SIGPIPE},
         {{.out = prompt, .err = write_error(EINVAL), .status = 1}}},
	{"pipe_with_sigpipe_ignored",
         {.sigpipe_ignored = true},
         {.out = prompt, .err = write_error(EPIPE), .status = 1},
         {{.out = prompt, .err = write_error(EINVAL), .status = 1}}},
	{"terminal", {.out = Stream::terminal}, {.out = prompt, .err = write_error(EIO), .status = 1}},
};

INSTANTIATE_TEST_SUITE_P(Arith, HangUp, testing::ValuesIn(hang_up_cases), row_name<HangUpCase>);

// Under wine this passes even without the prompt's flush (main.cpp's
// flush_output says why).
TEST(Arith, AsksBeforeItReads)
{
	Child child = spawn_arith("7 2\n");
	await_line(child, child.out, child.got.out);
	EXPECT_EQ(prompt, child.got.out) << "before any input";
	EXPECT_EQ(success(report(7, 2)), finish(child));
}

// Only the prompt's write fails; the results get out later.  The failure
// still decides the status, and is reported once.
TEST(Arith, RemembersAnEarlierWriteFailure)
{
	SKIP_WITHOUT({Stream::full_pipe});
	Child child = spawn_arith("7 2\n", {.out = Stream::full_pipe});
	await_line(child, child.err, child.got.err);
	// The program waits for its input, so all there is to read is the filling.
	std::string filling;
	for (pollfd p{child.out, POLLIN, 0}; poll(&p, 1, 0) == 1 && drain(child.out, filling);) {
	}
	EXPECT_EQ(
		Outcome({.out = report(7, 2).substr(prompt.size()), .err = write_error(EAGAIN), .status = 1}),
		finish(child));
}

// A read that fails after the first number has come ends the reading: what
// arrives later is not taken for the second number.
TEST(Arith, StopsReadingAtAReadError)
{
	SKIP_WITHOUT({Stream::datagram});
	Child child = spawn_arith("7", {.in = Stream::datagram});
	// A port that nobody listens on: its ICMP error becomes the failed read.
	const int gone = datagram_socket({});
	const sockaddr_in closed = address_of(gone);
	close(gone);

	// Once the program has taken the "7", its next read waits for more.
	for (int queued = 1; queued != 0; poll(nullptr, 0, std::min(time_left(child), 1)))
		ASSERT_EQ(0, ioctl(child.source, FIONREAD, &queued));
	send_datagram(child.source, "x", closed);
	pollfd p{child.source, POLLERR, 0};
	ASSERT_EQ(1, poll(&p, 1, 10000)) << "no ICMP error came back";
	// A socket's pending error goes to whichever call on it comes first, so
	// the rest of the input comes from another socket.
	const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	send_datagram(sender, " 5\n", address_of(child.source));
	close(sender);

	EXPECT_EQ(Outcome({.out = report(7, 0),
	                   .err = read_error(windows_program() ? EINVAL : ECONNREFUSED),
	                   .status = 1}),
	          finish(child));
}

TEST(Arith, IgnoresArguments)
{
	EXPECT_EQ(success(report(7, 2)), run_arith("7 2\n", {.args = {"--help", "-x", "1"}}));
}

// Operands of every magnitude against the model: 600 pairs from one seed, so
// that a failure repeats, in shards of 50 that ctest runs side by side, each
// far from its time limit on a slow emulator.
constexpr int model_pairs = 600;
constexpr int shard_size = 50;

class AgreesWithTheModel : public testing::TestWithParam<int> {};

TEST_P(AgreesWithTheModel, OnRandomPairs)
{
	constexpr std::uint32_t seed = 20261222;
	std::mt19937 gen(seed); // NOLINT(cert-msc32-c,cert-msc51-cpp): fixed, so that a failure repeats
	auto operand = [&gen] {
		// Uniform bit lengths, so that small, large and extreme values all come.
		const auto bits = std::uniform_int_distribution<int>(0, 32)(gen);
		std::uint32_t raw = bits == 0 ? 0 : static_cast<std::uint32_t>(gen()) >> (32 - bits);
		if ((gen() & 1) != 0)
			raw = 0U - raw;
		return static_cast<std::int32_t>(raw);
	};
	const std::array<std::string, 5> separators{" ", "\t", "\n", "\r\n", " \v\f "};
	const int first = GetParam() * shard_size;
	int failures = 0;
	for (int i = 0; i < first + shard_size && failures < 5; ++i) {
		const std::int32_t a = operand();
		const std::int32_t b = operand();
		const std::string input = std::to_string(a) + separators.at(gen() % separators.size()) +
		                          std::to_string(b) + "\n";
		if (i < first)
			continue;
		const Outcome got = run_arith(input);
		if (got != success(report(a, b))) {
			++failures;
			ADD_FAILURE() << "seed " << seed << ", pair " << i << ", input \"" << input << "\""
				      << "\nwant" << success(report(a, b)) << "\ngot" << got;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Arith, AgreesWithTheModel, testing::Range(0, model_pairs / shard_size),
                         [](const testing::TestParamInfo<int> &shard) {
				 const int first = shard.param * shard_size;
				 return "pairs_" + std::to_string(first) + "_to_" +
	                                std::to_string(first + shard_size - 1);
			 });

} // namespace
