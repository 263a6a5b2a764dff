#include "harness.hpp"

#include "model.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <net/if.h>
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
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char **environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace harness {

void check(bool ok, const std::string &what)
{
	if (!ok)
		throw std::runtime_error(what);
}

// input_fails's words for the fault, or none where there is none.
std::vector<std::string> input_fails_words(const Fault &f)
{
	check(f.makeable(), "input_fails cannot make the fault of this test");
	if (f.call == Fault::none)
		return {};
	if (f.call == Fault::stuck_seeks)
		return {INPUT_FAILS_PATH, "stuck"};
	std::string error = "ESPIPE";
	if (f.error == EINTR)
		error = "EINTR";
	else if (f.error == EIO)
		error = "EIO";
	return {INPUT_FAILS_PATH, f.call == Fault::read ? "read" : "seek", std::to_string(f.nth), error};
}

// How long a run may take, for the slowest machines and emulators, before
// the test ends it and fails.
constexpr std::chrono::seconds time_limit{30};

// For a system call, whose failure leaves its reason in errno.
void check_call(bool ok, const char *call)
{
	check(ok, std::string(call) + ": " + std::strerror(errno));
}

// The program under test; the shell leaves where ctest started in $PWD,
// while the tests run in their build folder.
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

std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
	os << "\n  status " << o.status << "\n  stdout \"" << o.out << "\"\n  stderr \"" << o.err << "\"";
	if (o.offset >= 0)
		os << "\n  input offset " << o.offset;
	return os;
}

Outcome success(std::string out, off_t offset)
{
	return {std::move(out), "", 0, offset};
}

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

Outcome on_this_platform(const Outcome &posix, const std::optional<Outcome> &windows)
{
	return windows_program() && windows ? *windows : posix;
}

// Of the errors here, glibc and musl word only EIO and ESPIPE otherwise,
// and msvcrt words those that it gives under wine as glibc does.
std::string reason(int error)
{
	const bool musl = program_system() == System::musl;
	if (error == EIO)
		return musl ? "I/O error" : "Input/output error";
	if (error == ESPIPE)
		return musl ? "Invalid seek" : "Illegal seek";
	return std::strerror(error);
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

// A read-only loop device over a file that holds content, padded to whole
// sectors, or why none can be had.  Set up in one call and unbound at its
// last close, so that none stays bound whatever fails; another process may
// take the free device first, and then the next one is asked for.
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

int datagram_socket(std::string_view content)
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
	return sock;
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
		ends = file_holding(content, start);
		break;
	case Stream::short_file:
		ends = file_holding({});
		break;
	case Stream::datagram:
		ends = {datagram_socket(content), -1};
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
		return "";
	}
}

// Why the fault cannot be made here, or nothing if it can.  Without a
// program, input_fails only loads its filter.
std::string cannot_fail(Fault fault)
{
	std::vector<std::string> words = input_fails_words(fault);
	if (words.empty())
		return "";
	std::vector<char *> argv;
	argv.reserve(words.size() + 1);
	for (std::string &w : words)
		argv.push_back(w.data());
	argv.push_back(nullptr);
	Child probe;
	probe.deadline = std::chrono::steady_clock::now() + time_limit;
	errno = posix_spawn(&probe.pid, INPUT_FAILS_PATH, nullptr, nullptr, argv.data(), environ);
	check_call(errno == 0, INPUT_FAILS_PATH);
	const int status = wait_for(probe);
	check(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 77),
	      std::string(INPUT_FAILS_PATH) + " failed with status " + std::to_string(status));
	return WEXITSTATUS(status) == 0 ? "" : "calls cannot be made to fail here (input_fails's status 77)";
}

// Set while the running test skips for what the program's system cannot
// have, which no machine can mend: such a skip is always allowed.
bool skip_is_the_systems = false;

std::string missing(std::initializer_list<Stream> streams, Fault fault)
{
	if (windows_program() && fault != Fault{}) {
		skip_is_the_systems = true;
		return "wine reads and seeks standard input through a descriptor of its own, "
		       "which input_fails does not watch";
	}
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
	return cannot_fail(fault);
}

Child spawn_arith(std::string_view input, const Setup &setup)
{
	// The test writes into pipes that arith may have stopped reading; that
	// must be an EPIPE here, not the end of the test.
	std::signal(SIGPIPE, SIG_IGN);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	const Ends in = attach(actions, STDIN_FILENO, setup.in, input, setup.file_start, setup.device);
	const Ends out = attach(actions, STDOUT_FILENO, setup.out, {});
	const Ends err = attach(actions, STDERR_FILENO, Stream::pipe, {});

	// The program starts with a fresh process's signal state, whatever the
	// test inherited, but SIGPIPE ignored where the row asks.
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
	const std::vector<std::string> input_fails = input_fails_words(setup.fault);
	words.insert(words.begin(), input_fails.begin(), input_fails.end());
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
		const rlimit prompt_only{model::prompt.size(), fsize.rlim_max};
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

bool drain(int fd, std::string &to)
{
	std::array<char, 65536> buf{};
	const ssize_t n = read(fd, buf.data(), buf.size());
	check_call(n >= 0 || errno == EIO, "read");
	if (n > 0)
		to.append(buf.data(), static_cast<std::size_t>(n));
	return n > 0;
}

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

Outcome finish(Child &child)
{
	if (child.in >= 0 && child.input.empty())
		close_fd(child.in);
	while (child.in >= 0 || child.out >= 0 || child.err >= 0) {
		// poll passes over the negative descriptors of closed streams, and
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

// wine now and then fails to start the program, or its loader fails an
// assertion at exit.  Such a run is made again, twice at most, so that a
// program that never starts still fails.
std::string broken_by_wine(const Outcome &got)
{
	if (got.out.empty() && got.err.find("arith: ") == std::string::npos)
		return "printed nothing, as when wine fails to start a program";
	if (got.err.find("Inconsistency detected by ld.so") != std::string::npos)
		return "ended in an assertion of wine's loader";
	return "";
}

Outcome run_arith(std::string_view input, const Setup &setup)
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

// Fails a skip that ARITH_ALLOWED_SKIPS does not allow, however it was made,
// before its result is printed.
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

} // namespace harness

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	// Listeners end a test in the reverse order of their adding, so this
	// one judges a skip before the printer reports the test.
	testing::UnitTest::GetInstance()->listeners().Append(new harness::SkipsOnlyWhereAllowed);
	return RUN_ALL_TESTS();
}
