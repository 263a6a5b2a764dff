// Black-box tests of arith: each case starts the built program with its own
// standard streams and compares everything it writes and its exit status.

#include "model.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

extern char **environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace {

using model::prompt;
using model::report;

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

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
	// Files as above, read by a program in which seeks fail (seeks_fail,
	// whose header gives each mode): every seek with EIO; every seek that
	// moves the offset; every seek by a distance from it; every seek to a
	// place counted from the start or the end.
	file_seeks_fail,
	file_moving_seeks_fail,
	file_relative_seeks_fail,
	file_absolute_seeks_fail,
	// Every seek fails with ESPIPE, as for a file that has no offset.
	file_unseekable,
	// The offset is answered, and every seek that moves it fails with
	// ESPIPE.
	file_answered_unseekable,
	// Every seek that moves the offset answers where it is, without moving
	// it.
	file_stuck,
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

// The mode of seeks_fail for a file whose seeks fail, or nothing.
const char *seeks_fail_mode(Stream s)
{
	switch (s) {
	case Stream::file_seeks_fail:
		return "all";
	case Stream::file_moving_seeks_fail:
		return "moving";
	case Stream::file_relative_seeks_fail:
		return "relative";
	case Stream::file_absolute_seeks_fail:
		return "absolute";
	case Stream::file_unseekable:
		return "unseekable";
	case Stream::file_answered_unseekable:
		return "answered";
	case Stream::file_stuck:
		return "stuck";
	default:
		return nullptr;
	}
}

struct Setup {
	Stream in = Stream::pipe;
	Stream out = Stream::pipe;
	bool sigpipe_ignored = false;     // as a parent may hand it down
	off_t file_start = 0;             // where a file's content begins, after a hole
	const char *device = "/dev/zero"; // the character device
	std::vector<std::string> args{};
};

struct Outcome {
	std::string out;
	std::string err;
	int status = -1;   // the exit status, or 128 + the signal that ended it
	off_t offset = -1; // where a file as standard input stands afterwards

	bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
	os << "\n  status " << o.status << "\n  stdout \"" << o.out << "\"\n  stderr \"" << o.err << "\"";
	if (o.offset >= 0)
		os << "\n  input offset " << o.offset;
	return os;
}

// How long a run may take, for the slowest machines and emulators, before
// the test ends it and fails.
constexpr std::chrono::seconds time_limit{30};

struct Child {
	pid_t pid = -1;
	std::chrono::steady_clock::time_point deadline;
	std::string_view input; // what is still to be sent through the pipe
	int in = -1;            // the test's ends of the pipes, -1 where there is none
	int out = -1;
	int err = -1;
	int source = -1;             // the test's copy of an input file or socket
	int sink = -1;               // and of an output file
	std::optional<int> status{}; // once the program has ended
	Outcome got;
};

void check(bool ok, const std::string &what)
{
	if (!ok)
		throw std::runtime_error(what);
}

// For a system call, whose failure leaves its reason in errno.
void check_call(bool ok, const char *call)
{
	check(ok, std::string(call) + ": " + std::strerror(errno));
}

// The program under test: $ARITH_BIN, so that an installed or packaged build
// can be tested, or else the one built with the tests.  A relative path is
// taken from where ctest was started, which the shell leaves in $PWD: the
// tests themselves run in their build folder.
const std::string &arith_path()
{
	static const std::string path = [] {
		const char *bin = std::getenv("ARITH_BIN");
		if (bin == nullptr || *bin == '\0')
			return std::string(ARITH_PATH);
		if (*bin == '/')
			return std::string(bin);
		const char *pwd = std::getenv("PWD");
		const std::string from = pwd != nullptr && *pwd == '/' ? pwd : "";
		check(!from.empty() && access((from + "/" + bin).c_str(), X_OK) == 0,
		      std::string("ARITH_BIN=") + bin + " is relative, and no program is there from $PWD (" +
		              from + "); give it as an absolute path");
		return from + "/" + bin;
	}();
	return path;
}

// The system that the program under test was built for, where systems
// differ in what it does: Windows, whose programs wine runs here, or the C
// library of a Linux program, whose words its messages give as reasons.
// ARITH_SYSTEM names it for the program that ARITH_BIN names; by default it
// is that of the program built beside the suite.
enum class System : std::uint8_t { glibc, musl, windows };

System program_system()
{
	static const System system = [] {
		const char *name = std::getenv("ARITH_SYSTEM");
		if (name == nullptr || *name == '\0')
			name = ARITH_DEFAULT_SYSTEM;
		const std::string_view n = name;
		check(n == "glibc" || n == "musl" || n == "windows",
		      std::string("ARITH_SYSTEM=") + name + " is none of glibc, musl and windows");
		if (n == "windows")
			return System::windows;
		return n == "musl" ? System::musl : System::glibc;
	}();
	return system;
}

bool windows_program()
{
	return program_system() == System::windows;
}

// The outcome that the program's platform gives, where platforms differ:
// Windows has no SIGPIPE, and under wine, where the suite runs a Windows
// program, some failures give errno values of wine's mapping; musl's
// fflush ignores a seek that fails.
Outcome on_this_platform(const Outcome &posix, const std::optional<Outcome> &windows,
                         const std::optional<Outcome> &musl = std::nullopt)
{
	if (windows_program() && windows)
		return *windows;
	return program_system() == System::musl && musl ? *musl : posix;
}

// The two ends of what a stream is connected to: the test's, and the
// program's, which is closed here once the program has its copy.
struct Ends {
	int ours = -1;
	int theirs = -1;
};

Ends pipe_ends(bool program_writes)
{
	std::array<int, 2> fds{};
	check_call(pipe2(fds.data(), O_CLOEXEC) == 0, "pipe2");
	return program_writes ? Ends{fds[0], fds[1]} : Ends{fds[1], fds[0]};
}

Ends full_pipe()
{
	const Ends ends = pipe_ends(true);
	check_call(fcntl(ends.theirs, F_SETFL, O_NONBLOCK) == 0, "fcntl");
	const std::array<char, 4096> block{};
	while (write(ends.theirs, block.data(), block.size()) > 0) {
	}
	check_call(errno == EAGAIN, "filling a pipe");
	return ends;
}

// Raw, so that the program's output arrives as written, without a carriage
// return added before each newline.  O_NOCTTY: the terminal must not become
// the controlling one of the test, or its closing would send a hang-up.
Ends terminal()
{
	const int near = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	check_call(near >= 0 && grantpt(near) == 0 && unlockpt(near) == 0, "pseudo-terminal");
	const int far = open(ptsname(near), O_RDWR | O_NOCTTY | O_CLOEXEC);
	check_call(far >= 0, "open pseudo-terminal");
	termios raw{};
	check_call(tcgetattr(far, &raw) == 0, "tcgetattr");
	cfmakeraw(&raw);
	check_call(tcsetattr(far, TCSANOW, &raw) == 0, "tcsetattr");
	return {near, far};
}

// A file with content from start on, the bytes before it a hole, which
// takes no room on disk; it stands at start.
Ends file_holding(std::string_view content, off_t start = 0)
{
	std::FILE *f = std::tmpfile();
	check_call(f != nullptr, "tmpfile");
	const int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
	std::fclose(f);
	check_call(fd >= 0, "fcntl");
	check_call(lseek(fd, start, SEEK_SET) == start, "lseek");
	for (std::size_t done = 0; done < content.size();) {
		const ssize_t n = write(fd, content.data() + done, content.size() - done);
		check_call(n > 0, "write");
		done += static_cast<std::size_t>(n);
	}
	check_call(lseek(fd, start, SEEK_SET) == start, "lseek");
	return {fd, -1};
}

// A loop device over a file that holds content, padded with NUL bytes to
// whole sectors, or why none can be had.  It is set up in one call
// (LOOP_CONFIGURE, Linux 5.8) read-only and cleared when its last
// descriptor is closed, so that no device stays bound, whatever fails
// after.  Another process may take the free device first, and then the
// next one is asked for.
struct LoopDevice {
	int fd = -1;
	std::string why{}; // where fd is -1
};

LoopDevice loop_device(std::string_view content)
{
	constexpr std::size_t sector = 512;
	std::string sectors(content);
	sectors.resize(std::max<std::size_t>(1, (content.size() + sector - 1) / sector) * sector);
	const Ends file = file_holding(sectors);
	const auto failed = [&](const std::string &what, int error, int control) {
		close(file.ours);
		if (control >= 0)
			close(control);
		return LoopDevice{-1, what + ": " + std::strerror(error)};
	};
	const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
	if (control < 0)
		return failed("/dev/loop-control", errno, -1);
	for (int tries = 0;; ++tries) {
		const int n = ioctl(control, LOOP_CTL_GET_FREE);
		if (n < 0)
			return failed("LOOP_CTL_GET_FREE", errno, control);
		const std::string path = "/dev/loop" + std::to_string(n);
		const int device = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		if (device < 0)
			return failed(path, errno, control);
		loop_config config{};
		config.fd = static_cast<std::uint32_t>(file.ours);
		config.info.lo_flags = LO_FLAGS_READ_ONLY | LO_FLAGS_AUTOCLEAR;
		if (ioctl(device, LOOP_CONFIGURE, &config) == 0) {
			close(control);
			close(file.ours);
			return {device};
		}
		const int error = errno;
		close(device);
		if (error != EBUSY || tries == 10)
			return failed("LOOP_CONFIGURE " + path, error, control);
	}
}

// Any free port on the loopback interface, for bind.
sockaddr_in loopback_address()
{
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	return a;
}

sockaddr_in address_of(int sock)
{
	sockaddr_in a{};
	socklen_t size = sizeof a;
	check_call(getsockname(sock, reinterpret_cast<sockaddr *>(&a), &size) == 0, "getsockname");
	return a;
}

void send_datagram(int from, std::string_view text, const sockaddr_in &to)
{
	check_call(sendto(from, text.data(), text.size(), 0, reinterpret_cast<const sockaddr *>(&to),
	                  sizeof to) == static_cast<ssize_t>(text.size()),
	           "sendto");
}

// A socket on the loopback interface holding content as one datagram, once
// it is there.  IP_RECVERR makes it report an ICMP error to its next read,
// which is how the test makes a read fail after some input has come.
Ends datagram_socket(std::string_view content)
{
	const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	const int on = 1;
	const sockaddr_in loopback = loopback_address();
	check_call(sock >= 0 && setsockopt(sock, IPPROTO_IP, IP_RECVERR, &on, sizeof on) == 0 &&
	                   bind(sock, reinterpret_cast<const sockaddr *>(&loopback), sizeof loopback) == 0,
	           "datagram socket");
	if (!content.empty()) {
		const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		send_datagram(sender, content, address_of(sock));
		close(sender);
		pollfd p{sock, POLLIN, 0};
		check(poll(&p, 1, 10000) == 1, "the datagram was not delivered");
	}
	return {sock, -1};
}

bool loopback_is_up()
{
	const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	check_call(sock >= 0, "socket");
	ifreq lo{};
	std::strncpy(lo.ifr_name, "lo", sizeof lo.ifr_name - 1);
	const int rc = ioctl(sock, SIOCGIFFLAGS, &lo);
	close(sock);
	check_call(rc == 0, "SIOCGIFFLAGS lo");
	return (lo.ifr_flags & IFF_UP) != 0;
}

// Attaches the program's descriptor fd to what s says; an input file holds
// content from start on.
Ends attach(posix_spawn_file_actions_t &actions, int fd, Stream s, std::string_view content, off_t start = 0,
            const char *device = "/dev/zero")
{
	Ends ends;
	switch (s) {
	case Stream::pipe:
		ends = pipe_ends(fd != STDIN_FILENO);
		break;
	case Stream::closed:
		posix_spawn_file_actions_addclose(&actions, fd);
		return ends;
	case Stream::directory:
		posix_spawn_file_actions_addopen(&actions, fd, "/", O_RDONLY | O_DIRECTORY, 0);
		return ends;
	case Stream::full_device:
		posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
		return ends;
	case Stream::character_device:
		posix_spawn_file_actions_addopen(&actions, fd, device, O_RDONLY, 0);
		return ends;
	case Stream::full_pipe:
		ends = full_pipe();
		break;
	case Stream::empty_nonblocking_pipe:
		ends = pipe_ends(false);
		check_call(fcntl(ends.theirs, F_SETFL, O_NONBLOCK) == 0, "fcntl");
		break;
	case Stream::terminal:
		ends = terminal();
		break;
	case Stream::file:
	case Stream::file_seeks_fail:
	case Stream::file_moving_seeks_fail:
	case Stream::file_relative_seeks_fail:
	case Stream::file_absolute_seeks_fail:
	case Stream::file_unseekable:
	case Stream::file_answered_unseekable:
	case Stream::file_stuck:
		ends = file_holding(content, start);
		break;
	case Stream::short_file:
		ends = file_holding({});
		break;
	case Stream::datagram:
		ends = datagram_socket(content);
		break;
	case Stream::block_device: {
		const LoopDevice loop = loop_device(content);
		check(loop.fd >= 0, loop.why);
		ends = {loop.fd, -1};
		break;
	}
	}
	posix_spawn_file_actions_adddup2(&actions, ends.theirs >= 0 ? ends.theirs : ends.ours, fd);
	return ends;
}

// Milliseconds left until the child's deadline, for poll.  Past it, the
// program is killed and the row fails.
int time_left(const Child &child)
{
	const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		child.deadline - std::chrono::steady_clock::now());
	if (left.count() <= 0) {
		kill(child.pid, SIGKILL);
		waitpid(child.pid, nullptr, 0);
		throw std::runtime_error("the program was still running after " +
		                         std::to_string(time_limit.count()) + " seconds, and was killed");
	}
	return static_cast<int>(left.count());
}

// Whether the program has ended, keeping its status if so.
bool has_ended(Child &child)
{
	int status = 0;
	if (!child.status) {
		const pid_t ended = waitpid(child.pid, &status, WNOHANG);
		check_call(ended >= 0, "waitpid");
		if (ended == child.pid)
			child.status = status;
	}
	return child.status.has_value();
}

// The status of the program once it has ended, by its deadline at most.
int wait_for(Child &child)
{
	while (!has_ended(child) && time_left(child) > 0)
		std::this_thread::sleep_for(std::chrono::microseconds(100));
	return child.status.value_or(-1);
}

// Why wine cannot give a Windows program a stream of kind s, or nothing if
// it can.
std::string missing_under_wine(Stream s)
{
	if (seeks_fail_mode(s) != nullptr)
		return "a seccomp filter would make wine's own seeks fail, not only the program's";
	switch (s) {
	case Stream::terminal:
		return "wine makes a terminal a console of its own, which writes control sequences";
	case Stream::full_pipe:
		return "wine waits for room in a full pipe instead of failing the write";
	case Stream::empty_nonblocking_pipe:
		return "wine waits for input in a non-blocking pipe instead of failing the read";
	case Stream::short_file:
		return "a file size limit is wine's too, and Windows has no SIGXFSZ";
	case Stream::block_device:
		return "Windows has no block devices";
	default:
		return "";
	}
}

// Why this process cannot read the device, or nothing if it can: a device
// that only root may open, or read, is skipped with the reason.
std::string unreadable(const char *path)
{
	const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return std::string("cannot open ") + path + ": " + std::strerror(errno);
	std::array<char, 4096> buf{};
	const bool read_fails = read(fd, buf.data(), buf.size()) < 0 && errno != EAGAIN;
	std::string why = read_fails ? std::string("cannot read ") + path + ": " + std::strerror(errno) : "";
	close(fd);
	return why;
}

// Why this machine cannot give a stream of kind s, or nothing if it can.
std::string missing_here(Stream s)
{
	switch (s) {
	case Stream::full_device:
		return access("/dev/full", W_OK) == 0 ? "" : "no writable /dev/full";
	case Stream::character_device:
		return unreadable("/dev/zero");
	case Stream::terminal: {
		const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		close(fd);
		return fd >= 0 ? "" : "no pseudo-terminal";
	}
	case Stream::datagram:
		// Asked of the interface itself, so that a fixture that fails on a
		// machine that has one fails its test.
		return loopback_is_up() ? "" : "the loopback interface is down";
	case Stream::block_device: {
		// Asked by setting one up, as the test does: a user may lack the
		// rights, root the capability (a container, a build chroot), the
		// kernel the devices or the call.
		const LoopDevice device = loop_device("");
		close(device.fd);
		return device.fd >= 0 ? "" : "no loop device can be set up here: " + device.why;
	}
	default:
		break;
	}
	if (const char *mode = seeks_fail_mode(s)) {
		// Without a program, seeks_fail only tries to install its filter.
		const std::array<char *, 3> argv{const_cast<char *>(SEEKS_FAIL_PATH),
		                                 const_cast<char *>(mode), nullptr};
		Child probe;
		probe.deadline = std::chrono::steady_clock::now() + time_limit;
		errno = posix_spawn(&probe.pid, SEEKS_FAIL_PATH, nullptr, nullptr, argv.data(), environ);
		check_call(errno == 0, SEEKS_FAIL_PATH);
		const int status = wait_for(probe);
		check(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 77),
		      std::string(SEEKS_FAIL_PATH) + " failed with status " + std::to_string(status));
		return WEXITSTATUS(status) == 0 ? "" : "seeks cannot be made to fail (no seccomp filter)";
	}
	return "";
}

// Set while the running test skips because the program's system cannot
// have what it needs, which no machine can mend: such a skip is the
// suite's own, and allowed where others are not.
bool skip_is_the_systems = false;

// Why the program's system or this machine cannot give the streams, or
// nothing if they can.
std::string missing(std::initializer_list<Stream> streams)
{
	for (const Stream s : streams) {
		if (std::string why = windows_program() ? missing_under_wine(s) : ""; !why.empty()) {
			skip_is_the_systems = true;
			return why;
		}
	}
	for (const Stream s : streams) {
		if (std::string why = missing_here(s); !why.empty())
			return why;
	}
	return "";
}

// Skips the test, with the reason, where the streams cannot be had.
#define SKIP_WITHOUT(...)                                                                                    \
	if (const std::string why = missing({__VA_ARGS__}); !why.empty())                                    \
	GTEST_SKIP() << why

// Starts the program; the input goes into the pipe later, in finish, or
// straight into the file.
Child spawn_arith(std::string_view input, const Setup &setup = {})
{
	// The test writes into pipes that arith may have stopped reading; that
	// must be an EPIPE here, not the end of the test.
	std::signal(SIGPIPE, SIG_IGN);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	const Ends in = attach(actions, STDIN_FILENO, setup.in, input, setup.file_start, setup.device);
	const Ends out = attach(actions, STDOUT_FILENO, setup.out, {});
	const Ends err = attach(actions, STDERR_FILENO, Stream::pipe, {});

	// The program starts with the signal state of a fresh process, whatever
	// the test inherited: nothing blocked and every action the default, but
	// SIGPIPE where the row hands it down ignored (as the test has it).
	posix_spawnattr_t attr;
	posix_spawnattr_init(&attr);
	sigset_t none;
	sigemptyset(&none);
	posix_spawnattr_setsigmask(&attr, &none);
	sigset_t defaults;
	sigfillset(&defaults);
	if (setup.sigpipe_ignored)
		sigdelset(&defaults, SIGPIPE);
	posix_spawnattr_setsigdefault(&attr, &defaults);
	posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

	std::vector<std::string> words{arith_path()};
	if (const char *mode = seeks_fail_mode(setup.in))
		words.insert(words.begin(), {SEEKS_FAIL_PATH, mode});
	words.insert(words.end(), setup.args.begin(), setup.args.end());
	std::vector<char *> argv;
	argv.reserve(words.size() + 1);
	for (std::string &w : words)
		argv.push_back(w.data());
	argv.push_back(nullptr);

	// The program inherits the limits on file size and core dumps, which
	// the test lowers only while it starts the program.
	rlimit fsize{};
	rlimit core{};
	check_call(getrlimit(RLIMIT_FSIZE, &fsize) == 0 && getrlimit(RLIMIT_CORE, &core) == 0, "getrlimit");
	if (setup.out == Stream::short_file) {
		const rlimit prompt_only{prompt.size(), fsize.rlim_max};
		const rlimit no_core{0, core.rlim_max};
		check_call(setrlimit(RLIMIT_FSIZE, &prompt_only) == 0 &&
		                   setrlimit(RLIMIT_CORE, &no_core) == 0,
		           "setrlimit");
	}
	Child child;
	const int rc = posix_spawn(&child.pid, argv[0], &actions, &attr, argv.data(), environ);
	check_call(setrlimit(RLIMIT_FSIZE, &fsize) == 0 && setrlimit(RLIMIT_CORE, &core) == 0, "setrlimit");
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attr);
	errno = rc;
	check_call(rc == 0, argv[0]);
	child.deadline = std::chrono::steady_clock::now() + time_limit;

	for (int fd : {in.theirs, out.theirs, err.theirs})
		if (fd >= 0)
			close(fd);
	if (setup.in == Stream::pipe) {
		child.in = in.ours;
		child.input = input;
		check_call(fcntl(child.in, F_SETFL, O_NONBLOCK) == 0, "fcntl");
	} else {
		child.source = in.ours;
	}
	(setup.out == Stream::short_file ? child.sink : child.out) = out.ours;
	child.err = err.ours;
	return child;
}

void close_fd(int &fd)
{
	close(fd);
	fd = -1;
}

// Writes the next piece of the input; false once all is sent or the program
// has stopped reading, as it may (EPIPE).
bool feed(Child &child)
{
	const std::size_t chunk = std::min<std::size_t>(child.input.size(), 65536);
	const ssize_t n = write(child.in, child.input.data(), chunk);
	if (n > 0)
		child.input.remove_prefix(static_cast<std::size_t>(n));
	return (n >= 0 || errno == EAGAIN) && !child.input.empty();
}

// Appends what the program wrote; false at the end of its output.  A
// terminal whose far side is closed reads as EIO, which is its end too.
bool drain(int fd, std::string &to)
{
	std::array<char, 65536> buf{};
	const ssize_t n = read(fd, buf.data(), buf.size());
	check_call(n >= 0 || errno == EIO, "read");
	if (n > 0)
		to.append(buf.data(), static_cast<std::size_t>(n));
	return n > 0;
}

// Waits until a whole line has come on the program's standard output or
// error, and keeps what came in to.
void await_line(const Child &child, int fd, std::string &to)
{
	while (to.find('\n') == std::string::npos) {
		pollfd p{fd, POLLIN, 0};
		const int ready = poll(&p, 1, time_left(child));
		check_call(ready >= 0, "poll");
		if (ready == 1 && !drain(fd, to))
			throw std::runtime_error("the output ended before a whole line, after \"" + to +
			                         "\"");
	}
}

// Takes what is in a pipe now, and closes it.
void drain_now(int &fd, std::string &to)
{
	for (pollfd p{fd, POLLIN, 0}; fd >= 0 && poll(&p, 1, 0) == 1 && drain(fd, to);) {
	}
	close_fd(fd);
}

// Feeds the input while collecting both outputs, so that neither side can
// block the other whatever the sizes, then waits for the program to end.
Outcome finish(Child &child)
{
	if (child.in >= 0 && child.input.empty())
		close_fd(child.in);
	while (child.in >= 0 || child.out >= 0 || child.err >= 0) {
		// poll passes over the negative descriptors of closed streams.  It
		// waits a little at a time, to see when the program has ended.
		std::array<pollfd, 3> fds{
			{{child.in, POLLOUT, 0}, {child.out, POLLIN, 0}, {child.err, POLLIN, 0}}};
		check_call(poll(fds.data(), fds.size(), std::min(time_left(child), 100)) >= 0, "poll");
		if (fds[0].revents != 0 && !feed(child))
			close_fd(child.in);
		if (fds[1].revents != 0 && !drain(child.out, child.got.out))
			close_fd(child.out);
		if (fds[2].revents != 0 && !drain(child.err, child.got.err))
			close_fd(child.err);
		// Once the program has ended, all it wrote is in the pipes, even if
		// something that it started holds them open still, as wine's
		// services do when a run of a Windows program starts them.
		if (has_ended(child)) {
			close_fd(child.in);
			drain_now(child.out, child.got.out);
			drain_now(child.err, child.got.err);
		}
	}
	// The streams are closed, but the program may not have ended yet.
	const int status = wait_for(child);
	child.got.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	if (child.source >= 0) {
		struct stat st = {};
		if (fstat(child.source, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
			child.got.offset = lseek(child.source, 0, SEEK_CUR);
		close_fd(child.source);
	}
	if (child.sink >= 0) {
		check_call(lseek(child.sink, 0, SEEK_SET) == 0, "lseek");
		while (drain(child.sink, child.got.out)) {
		}
		close_fd(child.sink);
	}
	return child.got;
}

// wine itself now and then breaks a run: it fails to start the program at
// all (nothing on standard output and none of the program's own lines on
// standard error), or its loader fails an assertion as the program exits.
// Such a run is made again, and says so, twice at most, so that a program
// that never starts still fails.
std::string broken_by_wine(const Outcome &got)
{
	if (got.out.empty() && got.err.find("arith: ") == std::string::npos)
		return "printed nothing, as when wine fails to start a program";
	if (got.err.find("Inconsistency detected by ld.so") != std::string::npos)
		return "ended in an assertion of wine's loader";
	return "";
}

Outcome run_arith(std::string_view input, const Setup &setup = {})
{
	constexpr int tries = 3;
	for (int run = 1;; ++run) {
		Child child = spawn_arith(input, setup);
		Outcome got = finish(child);
		const std::string broken = windows_program() ? broken_by_wine(got) : "";
		if (broken.empty() || run == tries)
			return got;
		std::cout << "run " << run << " of " << tries << " " << broken << " (status " << got.status
			  << ", stderr \"" << got.err << "\"): again\n";
	}
}

// Each row of a table becomes a test named after the row, and prints as its
// name in listings and failures.
template <typename Row>
std::string row_name(const testing::TestParamInfo<Row> &row)
{
	return row.param.name;
}

template <typename Row>
concept Named = std::is_same_v<decltype(Row::name), const char *>;

template <Named Row>
std::ostream &operator<<(std::ostream &os, const Row &row)
{
	return os << row.name;
}

Outcome success(std::string out, off_t offset = -1)
{
	return {std::move(out), "", 0, offset};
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
// is left for the next reader, just after the last character used.  Each
// row is fed through a pipe, which cannot take back what was read ahead,
// and from a file.  The rows are the model's reader's test too, since the
// fuzzing campaign relies on it.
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
	// blank, digits 0 to 9, and the signs + and - alone, with , between them.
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
	// The rest given back from inside a buffer read far into the file, and
	// from past 2 GiB, where an off_t of 32 bits cannot say where it stands.
	{"rest_after_hundred_thousand_digits", std::string(100000, '9') + " 2\nrest", int_max, 2, 100002},
	{"past_2_gib", "7 2\nrest", 7, 2, 3, off_t{3} << 30},
};

INSTANTIATE_TEST_SUITE_P(Arith, Input, testing::ValuesIn(input_cases), row_name<InputCase>);

// Failed reads and writes: for each stream that fails, one line on standard
// error naming the program and the system's reason, and status 1; what can
// still be written is.  And the streams that look as if they might fail,
// but must not.
struct IoCase {
	const char *name;
	Stream in;
	Stream out;
	Outcome expected;
	std::optional<Outcome> on_windows{};
	std::optional<Outcome> on_musl{};
};

// The reason for an error in the words of the program's C library: of the
// errors here, glibc and musl word only EIO and ESPIPE otherwise, and
// msvcrt words those that it gives under wine as glibc does.
std::string reason(int error)
{
	const bool musl = program_system() == System::musl;
	if (error == EIO)
		return musl ? "I/O error" : "Input/output error";
	if (error == ESPIPE)
		return musl ? "Invalid seek" : "Illegal seek";
	return std::strerror(error);
}

std::string read_error(int error)
{
	return "arith: chyba pri cteni vstupu: " + reason(error) + "\n";
}

// A rest that no seek gave back, where the system gave no reason.
const std::string rest_lost = "arith: chyba pri cteni vstupu: zbytek vstupu nelze vratit\n";

std::string write_error(int error)
{
	return "arith: chyba pri zapisu vystupu: " + reason(error) + "\n";
}

class IoFailure : public testing::TestWithParam<IoCase> {};

TEST_P(IoFailure, IsReportedWhereItHappens)
{
	const IoCase &c = GetParam();
	SKIP_WITHOUT(c.in, c.out);
	EXPECT_EQ(on_this_platform(c.expected, c.on_windows, c.on_musl),
	          run_arith("7 2\n", {.in = c.in, .out = c.out}));
}

const IoCase io_cases[] = {
	{"output_to_full_device", Stream::pipe, Stream::full_device, {"", write_error(ENOSPC), 1}},
	{"output_closed", Stream::pipe, Stream::closed, {"", write_error(EBADF), 1}},
	{"output_read_only", Stream::pipe, Stream::directory, {"", write_error(EBADF), 1}},
	// The program does not wait for input that has not come yet.
	{"input_nonblocking_empty",
         Stream::empty_nonblocking_pipe,
         Stream::pipe,
         {report(0, 0), read_error(EAGAIN), 1}},
	{"input_is_directory",
         Stream::directory,
         Stream::pipe,
         {report(0, 0), read_error(EISDIR), 1},
         {{report(0, 0), read_error(EINVAL), 1}}},
	{"input_closed",
         Stream::closed,
         Stream::pipe,
         {report(0, 0), read_error(EBADF), 1},
         {{report(0, 0), read_error(EINVAL), 1}}},
	// A character device has no offset, nor anything to give back; its NUL
        // bytes begin no number.
	{"input_character_device", Stream::character_device, Stream::pipe, {report(0, 0), "", 0}},
	// A block device has an offset, and its rest is given back as a file's.
	{"input_block_device", Stream::block_device, Stream::pipe, {report(7, 2), "", 0, 3}},
	// The rest of the file, "\n", cannot be given back: the offset stays
        // where the reading ahead left it, and the next reader loses the rest.
	{"rest_not_given_back", Stream::file_seeks_fail, Stream::pipe, {report(7, 2), read_error(EIO), 1, 4}},
	// Only the seek by hand can give the rest back: glibc reports that the
        // flush's seek failed, and musl ignores it.
	{"flush_cannot_seek",
         Stream::file_relative_seeks_fail,
         Stream::pipe,
         {report(7, 2), read_error(EIO), 1, 4},
         std::nullopt,
         {{report(7, 2), "", 0, 3}}},
	// The flush gives the rest back, and nothing seeks again.
	{"flush_gives_back", Stream::file_absolute_seeks_fail, Stream::pipe, {report(7, 2), "", 0, 3}},
	// Neither the flush nor the seek by hand can give the rest back.
	{"no_seek_can_move",
         Stream::file_moving_seeks_fail,
         Stream::pipe,
         {report(7, 2), read_error(EIO), 1, 4}},
	// Every seek answers without moving the offset, and says nothing of an
        // error: the rest is lost all the same.
	{"seek_answers_without_moving", Stream::file_stuck, Stream::pipe, {report(7, 2), rest_lost, 1, 4}},
	// A file without an offset (ESPIPE) cannot take back what was read, as
        // a pipe cannot, and that is no error.
	{"input_without_offset", Stream::file_unseekable, Stream::pipe, {report(7, 2), "", 0, 4}},
	// A file that has answered its offset and then cannot have it set,
        // even with ESPIPE, loses its rest.
	{"offset_answered_then_unseekable",
         Stream::file_answered_unseekable,
         Stream::pipe,
         {report(7, 2), read_error(ESPIPE), 1, 4}},
	{"both",
         Stream::directory,
         Stream::full_device,
         {"", write_error(ENOSPC) + read_error(EISDIR), 1},
         {{"", write_error(ENOSPC) + read_error(EINVAL), 1}}},
};

INSTANTIATE_TEST_SUITE_P(Arith, IoFailure, testing::ValuesIn(io_cases), row_name<IoCase>);

// Character devices as standard input: whatever a device's seeks report,
// and some report an offset that they never move, what it gave cannot be
// given back, and that is no error.  Their bytes are not the test's, so the
// operands are taken from the sum line, and the report judged as theirs.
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
// the latency device the four bytes of a number; the last one's seek
// reports an offset that it does not move.
const DeviceCase device_cases[] = {
	{"null", "/dev/null"},       {"full", "/dev/full"},       {"random", "/dev/random"},
	{"urandom", "/dev/urandom"}, {"kernel_log", "/dev/kmsg"}, {"cpu_dma_latency", "/dev/cpu_dma_latency"},
};

INSTANTIATE_TEST_SUITE_P(Arith, Device, testing::ValuesIn(device_cases), row_name<DeviceCase>);

// The rest is given back as soon as the numbers are read, not by the C
// library at exit, which a program ended by a signal while it writes the
// results never reaches: from the buffer first read, and from one read far
// into the input, of a file and of a block device.
struct GiveBackCase {
	const char *name;
	Stream in;
};

class GivesTheRestBack : public testing::TestWithParam<GiveBackCase> {};

TEST_P(GivesTheRestBack, BeforeWriting)
{
	const GiveBackCase &c = GetParam();
	SKIP_WITHOUT(c.in, Stream::short_file);
	for (const auto &[input, offset] :
	     {std::pair<std::string, off_t>{"7 2 rest", 3}, {std::string(100000, '9') + " 2 rest", 100002}}) {
		EXPECT_EQ(Outcome({prompt, "", 128 + SIGXFSZ, offset}),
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
	SKIP_WITHOUT(c.setup.out);
	Child child = spawn_arith("7 2\n", c.setup);
	await_line(child, child.out, child.got.out);
	close_fd(child.out);
	EXPECT_EQ(on_this_platform(c.expected, c.on_windows), finish(child));
}

// Windows has no SIGPIPE: the write fails, and wine gives its reason as an
// invalid argument.
const HangUpCase hang_up_cases[] = {
	{"pipe_ends_by_sigpipe", {}, {prompt, "", 128 + SIGPIPE}, {{prompt, write_error(EINVAL), 1}}},
	{"pipe_with_sigpipe_ignored",
         {.sigpipe_ignored = true},
         {prompt, write_error(EPIPE), 1},
         {{prompt, write_error(EINVAL), 1}}},
	{"terminal", {.out = Stream::terminal}, {prompt, write_error(EIO), 1}},
};

INSTANTIATE_TEST_SUITE_P(Arith, HangUp, testing::ValuesIn(hang_up_cases), row_name<HangUpCase>);

// Under wine this passes even without the prompt's flush, since wine's
// msvcrt writes at every newline whatever the buffering.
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
	SKIP_WITHOUT(Stream::full_pipe);
	Child child = spawn_arith("7 2\n", {.out = Stream::full_pipe});
	await_line(child, child.err, child.got.err);
	// The program waits for its input, so all there is to read is the filling.
	std::string filling;
	for (pollfd p{child.out, POLLIN, 0}; poll(&p, 1, 0) == 1 && drain(child.out, filling);) {
	}
	EXPECT_EQ(Outcome({report(7, 2).substr(prompt.size()), write_error(EAGAIN), 1}), finish(child));
}

// A read that fails after the first number has come ends the reading: what
// arrives later is not taken for the second number.
TEST(Arith, StopsReadingAtAReadError)
{
	SKIP_WITHOUT(Stream::datagram);
	Child child = spawn_arith("7", {.in = Stream::datagram});
	// A port that nobody listens on: its ICMP error becomes the failed read.
	const int gone = datagram_socket({}).ours;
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

	EXPECT_EQ(Outcome({report(7, 0), read_error(windows_program() ? EINVAL : ECONNREFUSED), 1}),
	          finish(child));
}

TEST(Arith, IgnoresArguments)
{
	EXPECT_EQ(success(report(7, 2)), run_arith("7 2\n", {.args = {"--help", "-x", "1"}}));
}

// Operands of every magnitude against the model, 600 pairs from one seed,
// which makes a failure repeatable.  They are tested in shards of 50, tests
// of their own that ctest can run side by side, so that none comes near its
// time limit on a slow machine or emulator.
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

// Where ARITH_ALLOWED_SKIPS is set, as CI sets it, a test may skip only if
// it names the test (blank-separated, as ctest names them) or the program's
// system cannot have what the test needs: any other skip fails the test,
// however it was made, before its result is printed.
class SkipsOnlyWhereAllowed : public testing::EmptyTestEventListener {
	void OnTestStart(const testing::TestInfo & /*test*/) override
	{
		skip_is_the_systems = false;
	}

	void OnTestEnd(const testing::TestInfo &test) override
	{
		const char *allowed = std::getenv("ARITH_ALLOWED_SKIPS");
		if (allowed == nullptr || !test.result()->Skipped() || skip_is_the_systems)
			return;
		const std::string name = std::string(test.test_suite_name()) + "." + test.name();
		if ((std::string(" ") + allowed + " ").find(" " + name + " ") == std::string::npos)
			ADD_FAILURE() << "skipped where ARITH_ALLOWED_SKIPS allows no skip";
	}
};

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	// Listeners end a test in the reverse order of their adding, so this
	// one judges a skip before the printer reports the test.
	testing::UnitTest::GetInstance()->listeners().Append(new SkipsOnlyWhereAllowed);
	return RUN_ALL_TESTS();
}
