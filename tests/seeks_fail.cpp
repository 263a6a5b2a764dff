// seeks_fail: runs a program in which the seeks of standard input fail, so
// that the tests can show what arith does when the rest of a file cannot be
// given back, or can be given back only by hand, or when the file has no
// offset at all.  A seccomp filter does it, built by libseccomp from rules,
// which a statically linked program cannot escape and which exec keeps.
// Which seeks fail, and how, is the mode's choice:
//
//   all         every seek, with EIO
//   moving      every seek but one that asks where the offset is (0,
//               SEEK_CUR), with EIO
//   relative    every seek by a distance from the offset (SEEK_CUR, not 0),
//               with EIO
//   absolute    every seek to a place counted from the start or the end,
//               with EIO
//   unseekable  every seek, with ESPIPE, as a file without an offset
//   answered    every seek but one that asks where the offset is, with
//               ESPIPE: a file that answers its offset and then cannot
//               have it set
//   stuck       every seek that moves the offset, as in moving, answers
//               where the offset is without moving it: this process stays
//               beside the program to give the answers (seccomp's user
//               notification), and ends as the program ends
//
// Without a program, it only says whether the filter can be installed here:
// status 0 if so, and 77 with the reason if the machine has no seccomp
// filters, as when running a program.  A filter of its own that libseccomp
// or the kernel refuses is a fault of this program: status 1.
//
// usage: seeks_fail all|moving|relative|absolute|unseekable|answered|stuck [PROGRAM [ARG...]]

#include <poll.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int cannot = 77;

enum class Mode : std::uint8_t { all, moving, relative, absolute, unseekable, answered, stuck };

std::optional<Mode> mode_named(std::string_view name)
{
	if (name == "all")
		return Mode::all;
	if (name == "moving")
		return Mode::moving;
	if (name == "relative")
		return Mode::relative;
	if (name == "absolute")
		return Mode::absolute;
	if (name == "unseekable")
		return Mode::unseekable;
	if (name == "answered")
		return Mode::answered;
	if (name == "stuck")
		return Mode::stuck;
	return std::nullopt;
}

struct Release {
	void operator()(void *ctx) const
	{
		seccomp_release(ctx);
	}
};
using Filter = std::unique_ptr<void, Release>;

// A filter that allows every system call but those of its rules, for the
// machine's own programs and, on x86-64, for 32-bit x86 ones too, which the
// kernel runs as well.  A program of any other kind is let alone.
Filter allowing()
{
	Filter f(seccomp_init(SCMP_ACT_ALLOW));
	if (f && seccomp_attr_set(f.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ALLOW) == 0 &&
	    (seccomp_arch_native() != SCMP_ARCH_X86_64 || seccomp_arch_add(f.get(), SCMP_ARCH_X86) == 0))
		return f;
	return nullptr;
}

// Where a seek's arguments are: lseek(fd, distance, whence) in one
// argument, _llseek(fd, high, low, result, whence) in two.
struct Seek {
	int call;
	unsigned whence;
	std::initializer_list<unsigned> distance;
};

// Every seek of standard input that mode m fails gets its error, or is
// handed to this process to answer.  Only standard input's seeks are
// judged: an emulator that runs the program, as qemu-user, seeks in its own
// files too.  A machine without one of the two system calls gets no rule
// for it.
bool add_rules(scmp_filter_ctx f, Mode m, const Seek &s)
{
	const auto is = [](unsigned argument, scmp_compare op, scmp_datum_t value) {
		return scmp_arg_cmp{argument, op, value, 0};
	};
	std::uint32_t action = SCMP_ACT_ERRNO(EIO);
	if (m == Mode::unseekable || m == Mode::answered)
		action = SCMP_ACT_ERRNO(ESPIPE);
	else if (m == Mode::stuck)
		action = SCMP_ACT_NOTIFY;
	const auto fail = [&](std::initializer_list<scmp_arg_cmp> when) {
		std::vector<scmp_arg_cmp> all{is(0, SCMP_CMP_EQ, STDIN_FILENO)};
		all.insert(all.end(), when);
		const int rc = seccomp_rule_add_array(f, action, s.call, static_cast<unsigned>(all.size()),
		                                      all.data());
		return rc == 0;
	};
	const bool moving = m == Mode::moving || m == Mode::answered || m == Mode::stuck;
	bool ok = true;
	if (m == Mode::all || m == Mode::unseekable)
		ok = fail({});
	if (m == Mode::absolute || moving)
		ok = fail({is(s.whence, SCMP_CMP_NE, SEEK_CUR)});
	// A distance is not 0 where any of its words is not.
	if (m == Mode::relative || moving) {
		for (const unsigned word : s.distance)
			ok = ok && fail({is(s.whence, SCMP_CMP_EQ, SEEK_CUR), is(word, SCMP_CMP_NE, 0)});
	}
	return ok;
}

// The filter of mode m, loaded into this process, or why it is not: no
// seccomp filters here (cannot), or a fault of this program (1).
int load_filter(Mode m, Filter &filter)
{
	// Whether the machine has seccomp filters is learnt from one that
	// allows everything, so that a fault in the real one is not taken for
	// a machine without them.
	const Filter probe = allowing();
	if (!probe) {
		std::fprintf(stderr, "seeks_fail: libseccomp cannot make a filter\n");
		return 1;
	}
	if (const int rc = seccomp_load(probe.get()); rc != 0) {
		std::fprintf(stderr, "seeks_fail: no seccomp filter here: %s\n", std::strerror(-rc));
		return cannot;
	}
	filter = allowing();
	if (!filter || !add_rules(filter.get(), m, {SCMP_SYS(lseek), 2, {1}}) ||
	    !add_rules(filter.get(), m, {SCMP_SYS(_llseek), 4, {1, 2}})) {
		std::fprintf(stderr, "seeks_fail: libseccomp refused a rule of the filter\n");
		return 1;
	}
	if (const int rc = seccomp_load(filter.get()); rc != 0) {
		std::fprintf(stderr, "seeks_fail: its filter was refused: %s\n", std::strerror(-rc));
		return m == Mode::stuck && rc == -EINVAL ? cannot : 1;
	}
	return 0;
}

// A message of one byte that carries a descriptor over a Unix socket, for
// sendmsg and recvmsg alike.  It points into itself, so it stays put.
struct FdMessage {
	char byte = 0;
	iovec iov{&byte, 1};
	alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> space{};
	msghdr msg{};

	FdMessage()
	{
		msg.msg_iov = &iov;
		msg.msg_iovlen = 1;
		msg.msg_control = space.data();
		msg.msg_controllen = space.size();
	}
	FdMessage(const FdMessage &) = delete;
	FdMessage &operator=(const FdMessage &) = delete;
	FdMessage(FdMessage &&) = delete;
	FdMessage &operator=(FdMessage &&) = delete;
	~FdMessage() = default;
};

bool send_fd(int sock, int fd)
{
	FdMessage m;
	cmsghdr *c = CMSG_FIRSTHDR(&m.msg);
	c->cmsg_level = SOL_SOCKET;
	c->cmsg_type = SCM_RIGHTS;
	c->cmsg_len = CMSG_LEN(sizeof(int));
	std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
	return sendmsg(sock, &m.msg, 0) == 1;
}

int receive_fd(int sock)
{
	FdMessage m;
	if (recvmsg(sock, &m.msg, MSG_CMSG_CLOEXEC) != 1)
		return -1;
	const cmsghdr *c = CMSG_FIRSTHDR(&m.msg);
	if (c == nullptr || c->cmsg_type != SCM_RIGHTS)
		return -1;
	int fd = -1;
	std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
	return fd;
}

// Answers a seek of the program's standard input, which is this process's
// too (one open file, one offset), with where the offset is, and moves
// nothing.  lseek returns it; _llseek (32-bit x86) stores it where its
// fourth argument points, and returns 0.
bool answer(int listener, const seccomp_notif &req, seccomp_notif_resp &resp)
{
	const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
	resp = {};
	resp.id = req.id;
	if (at < 0) {
		resp.error = -errno;
	} else if (req.data.nr == seccomp_syscall_resolve_name_arch(req.data.arch, "_llseek")) {
		std::int64_t result = at;
		iovec local{&result, sizeof result};
		// An address in the program, not in this process.
		// NOLINTNEXTLINE(performance-no-int-to-ptr)
		void *const where = reinterpret_cast<void *>(static_cast<std::uintptr_t>(req.data.args[3]));
		iovec remote{where, sizeof result};
		if (process_vm_writev(static_cast<pid_t>(req.pid), &local, 1, &remote, 1, 0) !=
		    static_cast<ssize_t>(sizeof result))
			resp.error = -EFAULT;
	} else {
		resp.val = at;
	}
	// A program that has died since it asked gets no answer.
	return seccomp_notify_id_valid(listener, req.id) != 0 || seccomp_notify_respond(listener, &resp) == 0;
}

// Starts the program with the filter that hands its moving seeks here, and
// answers them until it ends; then ends as it ended.
int run_stuck(char *argv[])
{
	std::array<int, 2> sock{};
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sock.data()) != 0) {
		std::perror("seeks_fail: socketpair");
		return 1;
	}
	const pid_t pid = fork();
	if (pid < 0) {
		std::perror("seeks_fail: fork");
		return 1;
	}
	if (pid == 0) {
		// The program goes with this process, should the test kill it.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		Filter filter;
		if (const int rc = load_filter(Mode::stuck, filter); rc != 0)
			_exit(rc);
		const int listener = seccomp_notify_fd(filter.get());
		if (listener < 0 || !send_fd(sock[1], listener)) {
			std::fprintf(stderr, "seeks_fail: cannot hand over the filter's notifications\n");
			_exit(1);
		}
		close(listener);
		execv(argv[0], argv);
		std::fprintf(stderr, "seeks_fail: %s: %s\n", argv[0], std::strerror(errno));
		_exit(127);
	}
	close(sock[1]);
	const int listener = receive_fd(sock[0]);
	close(sock[0]);

	seccomp_notif *req = nullptr;
	seccomp_notif_resp *resp = nullptr;
	if (listener >= 0 && seccomp_notify_alloc(&req, &resp) != 0) {
		std::fprintf(stderr, "seeks_fail: libseccomp cannot make a notification\n");
		return 1;
	}
	int status = 0;
	for (;;) {
		const pid_t ended = waitpid(pid, &status, listener >= 0 ? WNOHANG : 0);
		if (ended == pid)
			break;
		if (ended < 0) {
			std::perror("seeks_fail: waitpid");
			return 1;
		}
		// The kernel takes only a request that is all zeros.
		pollfd p{listener, POLLIN, 0};
		if (poll(&p, 1, 50) != 1 || (p.revents & POLLIN) == 0)
			continue;
		std::memset(req, 0, sizeof *req);
		if (seccomp_notify_receive(listener, req) == 0 && !answer(listener, *req, *resp)) {
			std::perror("seeks_fail: answering a seek");
			return 1;
		}
	}
	seccomp_notify_free(req, resp);
	if (WIFSIGNALED(status)) {
		std::signal(WTERMSIG(status), SIG_DFL);
		raise(WTERMSIG(status));
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char *argv[])
{
	const std::optional<Mode> mode = mode_named(argc > 1 ? argv[1] : "");
	if (!mode) {
		std::fprintf(stderr,
		             "usage: seeks_fail all|moving|relative|absolute|unseekable|answered|stuck "
		             "[PROGRAM [ARG...]]\n");
		return 2;
	}
	if (*mode == Mode::stuck && argc >= 3)
		return run_stuck(argv + 2);

	Filter filter;
	if (const int rc = load_filter(*mode, filter); rc != 0)
		return rc;
	if (argc < 3)
		return 0;
	execv(argv[2], argv + 2);
	std::fprintf(stderr, "seeks_fail: %s: %s\n", argv[2], std::strerror(errno));
	return 127;
}
