// The suite's machinery, steered by three variables:
//
//   ARITH_BIN            the program under test, by default the one built
//                        beside the suite; a relative path is taken from
//                        where ctest starts
//   ARITH_SYSTEM         glibc, musl or windows: what that program was built
//                        for, by default that of the one built beside
//   ARITH_ALLOWED_SKIPS  where set, only the tests that it names (blank-
//                        separated, as ctest names them) may skip, and those
//                        that the program's system cannot have (wine)

#ifndef ARITH_TESTS_HARNESS_HPP
#define ARITH_TESTS_HARNESS_HPP

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// What a standard stream of the program is connected to.
enum class Stream : std::uint8_t {
	pipe,
	// Its writing end is held open by the test, and it holds nothing yet,
	// so that a read fails at once with EAGAIN.
	empty_nonblocking_pipe,
	closed,
	// Opened read-only, so it fails both reading and writing.
	directory,
	full_device,
	// Non-blocking and filled by the test, so that a write fails at once
	// with EAGAIN until the test drains it.
	full_pipe,
	// The far side of a pseudo-terminal whose near side the test holds.
	terminal,
	// A regular file that holds the input.
	file,
	// A socket on the loopback interface that holds the input, which the
	// test can make fail a read.
	datagram,
	// A regular file that the program may write the prompt into and no
	// more: writing past it ends the program by SIGXFSZ.
	short_file,
	// The one that the setup names, /dev/zero unless it names another.
	character_device,
	// A loop device, read-only, over a file that holds the input.
	block_device
};

// A fault that tests/input_fails puts in the calls on the program's standard
// input: the nth read fails with EINTR, the nth seek with EIO or ESPIPE, or
// every seek that moves the offset answers without moving it.  A row that
// names any other fault does not compile; clang++ 14 compiles one in a table,
// and the suite then stops as it starts.
struct Fault {
	enum Call : std::uint8_t { none, read, seek, stuck_seeks };
	Call call = none;
	unsigned nth = 0;
	int error = 0;

	constexpr Fault() = default;
	consteval Fault(Call c, unsigned n = 0, int e = 0) : call(c), nth(n), error(e)
	{
		if (!makeable())
			throw std::invalid_argument("input_fails cannot make this fault");
	}

	[[nodiscard]] constexpr bool makeable() const
	{
		switch (call) {
		case read:
			return nth > 0 && error == EINTR;
		case seek:
			return nth > 0 && (error == EIO || error == ESPIPE);
		default:
			return nth == 0 && error == 0;
		}
	}

	bool operator==(const Fault &) const = default;
};

struct Setup {
	Stream in = Stream::pipe;
	Stream out = Stream::pipe;
	Fault fault{};
	bool sigpipe_ignored = false;     // as a parent may hand it down
	off_t file_start = 0;             // where a file's content begins, after a hole
	const char *device = "/dev/zero"; // the character device
	std::vector<std::string> args{};
};

struct Outcome {
	std::string out{};
	std::string err{};
	int status = 0;    // the exit status, or 128 + the signal that ended it
	off_t offset = -1; // where a file as standard input stands afterwards

	bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o);

Outcome success(std::string out, off_t offset = -1);

// A running program, and the test's ends of its streams (-1 where there is
// none).
struct Child {
	pid_t pid = -1;
	std::chrono::steady_clock::time_point deadline;
	std::string_view input; // what is still to be sent through the pipe
	int in = -1;
	int out = -1;
	int err = -1;
	int source = -1;             // the test's copy of an input file or socket
	int sink = -1;               // and of an output file
	std::optional<int> status{}; // once the program has ended
	Outcome got;
};

// Starts the program; the input goes into the pipe later, in finish, or
// straight into the file.
Child spawn_arith(std::string_view input, const Setup &setup = {});

// Feeds the input while collecting both outputs, so that neither side can
// block the other, then waits for the program to end.
Outcome finish(Child &child);

// A whole run, made again where wine itself broke it.
Outcome run_arith(std::string_view input, const Setup &setup = {});

// Waits until a whole line has come on fd, and keeps what came in to.
void await_line(const Child &child, int fd, std::string &to);

// Appends what the program wrote to to; false at the end of its output (a
// terminal whose far side is closed reads as EIO, which is its end too).
bool drain(int fd, std::string &to);

void close_fd(int &fd);

// Milliseconds left until the child's deadline; past it, the program is
// killed and the test fails.
int time_left(const Child &child);

// A datagram socket on loopback holding content as one datagram, once it is
// there.  It reports an ICMP error to its next read (IP_RECVERR), which is
// how a test makes a read fail after some input has come.
int datagram_socket(std::string_view content);
sockaddr_in address_of(int sock);
void send_datagram(int from, std::string_view text, const sockaddr_in &to);

// The system that the program under test was built for, where systems
// differ in what it does.
enum class System : std::uint8_t { glibc, musl, windows };
System program_system();
bool windows_program();

// Windows has no SIGPIPE, and wine gives some failures errno values of
// its own mapping: the outcome on Windows where it differs.
Outcome on_this_platform(const Outcome &posix, const std::optional<Outcome> &windows);

// The reason for an error in the words of the program's C library.
std::string reason(int error);

// Why this process cannot read the device (one that only root may open or
// read), or nothing if it can.
std::string unreadable(const char *path);

// Why the program's system or this machine cannot give the streams and the
// fault, or nothing if they can.
std::string missing(std::initializer_list<Stream> streams, Fault fault = {});

// Each row of a table becomes a test named after the row.
template <typename Row>
std::string row_name(const testing::TestParamInfo<Row> &row)
{
	return row.param.name;
}

} // namespace harness

// Skips the test, with the reason, where the streams cannot be had.
#define SKIP_WITHOUT(...)                                                                                    \
	if (const std::string why = harness::missing(__VA_ARGS__); !why.empty())                             \
	GTEST_SKIP() << why

#endif
