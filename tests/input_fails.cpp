// input_fails: runs a program in which one read or seek of standard input
// fails, or whose seeks that move the offset answer without moving it.  A
// seccomp filter hands those calls to this process, which answers them
// (seccomp's user notification): exec keeps the filter, and a statically
// linked program cannot escape it.
//
// usage: input_fails read N EINTR [PROGRAM [ARG...]]
//        input_fails seek N EIO|ESPIPE [PROGRAM [ARG...]]
//        input_fails stuck [PROGRAM [ARG...]]
//
// It ends as the program ends.  Without a program it only loads the
// filter: status 0, or 77 where this machine has no seccomp filters or
// user notification.

#include <linux/seccomp.h>
#include <poll.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

constexpr int cannot = 77;

// Which call fails: the nth read or seek, with error; or, for stuck, every
// seek that moves the offset answers where it is.
struct Plan {
	enum Call : std::uint8_t { read, seek, stuck } call = stuck;
	unsigned nth = 0;
	int error = 0;
};

std::optional<Plan> plan_of(int argc, char *argv[], int &program)
{
	const std::string_view mode = argc > 1 ? argv[1] : "";
	if (mode == "stuck") {
		program = 2;
		return Plan{};
	}
	const std::string_view nth = argc > 2 ? argv[2] : "";
	const std::string_view error = argc > 3 ? argv[3] : "";
	unsigned n = 0;
	const auto [end, ec] = std::from_chars(nth.data(), nth.data() + nth.size(), n);
	if (ec != std::errc() || end != nth.data() + nth.size() || n == 0)
		return std::nullopt;
	program = 4;
	if (mode == "read" && error == "EINTR")
		return Plan{Plan::read, n, EINTR};
	if (mode == "seek" && (error == "EIO" || error == "ESPIPE"))
		return Plan{Plan::seek, n, error == "EIO" ? EIO : ESPIPE};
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

// Loads the filter that hands the plan's calls here: 0, cannot where this
// machine has no seccomp filters or notifications, or 1 for a fault here.
// Only standard input's calls: an emulator, as qemu-user, uses files of its
// own.  A machine without a call (_llseek is 32-bit x86's) gets no rule.
int load_filter(const Plan &plan, Filter &filter)
{
	// A filter that allows everything tells whether the machine has
	// filters at all, so that a fault in the real one is not taken for a
	// machine without them.
	const Filter probe = allowing();
	if (!probe) {
		std::fprintf(stderr, "input_fails: libseccomp cannot make a filter\n");
		return 1;
	}
	if (const int rc = seccomp_load(probe.get()); rc != 0) {
		std::fprintf(stderr, "input_fails: no seccomp filter here: %s\n", std::strerror(-rc));
		return cannot;
	}
	filter = allowing();
	const scmp_arg_cmp stdin_only{0, SCMP_CMP_EQ, STDIN_FILENO, 0};
	const auto notify = [&](int call) {
		return seccomp_rule_add_array(filter.get(), SCMP_ACT_NOTIFY, call, 1, &stdin_only) == 0;
	};
	const auto add_rules = [&] {
		return plan.call == Plan::read ? notify(SCMP_SYS(read))
		                               : notify(SCMP_SYS(lseek)) && notify(SCMP_SYS(_llseek));
	};
	if (!filter || !add_rules()) {
		std::fprintf(stderr, "input_fails: libseccomp refused a rule of the filter\n");
		return 1;
	}
	if (const int rc = seccomp_load(filter.get()); rc != 0) {
		std::fprintf(stderr, "input_fails: its filter was refused: %s\n", std::strerror(-rc));
		return rc == -EINVAL ? cannot : 1;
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

// Whether a seek moves the offset: lseek(fd, distance, whence) and
// _llseek(fd, high, low, result, whence) do, but by 0 from where it is.
bool moves(const seccomp_notif &req, bool llseek)
{
	const auto &args = req.data.args;
	if (llseek)
		return static_cast<int>(args[4]) != SEEK_CUR || static_cast<std::uint32_t>(args[1]) != 0 ||
		       static_cast<std::uint32_t>(args[2]) != 0;
	return static_cast<int>(args[2]) != SEEK_CUR || args[1] != 0;
}

// Answers a stuck seek of the program's standard input, which is this
// process's too (one open file, one offset), with where the offset is.
// lseek returns it; _llseek stores it where its fourth argument points, and
// returns 0.
void answer_where(const seccomp_notif &req, seccomp_notif_resp &resp, bool llseek)
{
	const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
	if (at < 0) {
		resp.error = -errno;
	} else if (llseek) {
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
}

// Answers the program's call as the plan says, calls being the number of its
// calls so far.  A program that has died since it asked gets no answer.
bool answer(int listener, const seccomp_notif &req, seccomp_notif_resp &resp, const Plan &plan,
            unsigned calls)
{
	const bool llseek = req.data.nr == seccomp_syscall_resolve_name_arch(req.data.arch, "_llseek");
	resp = {};
	resp.id = req.id;
	if (plan.call == Plan::stuck && moves(req, llseek))
		answer_where(req, resp, llseek);
	else if (plan.call != Plan::stuck && calls == plan.nth)
		resp.error = -plan.error;
	else
		resp.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
	return seccomp_notify_id_valid(listener, req.id) != 0 || seccomp_notify_respond(listener, &resp) == 0;
}

// Starts the program with the filter, and answers its calls until it ends;
// then ends as it ended.
int run(const Plan &plan, char *argv[])
{
	std::array<int, 2> sock{};
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sock.data()) != 0) {
		std::perror("input_fails: socketpair");
		return 1;
	}
	const pid_t pid = fork();
	if (pid < 0) {
		std::perror("input_fails: fork");
		return 1;
	}
	if (pid == 0) {
		// The program goes with this process, should the test kill it.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		Filter filter;
		if (const int rc = load_filter(plan, filter); rc != 0)
			_exit(rc);
		const int listener = seccomp_notify_fd(filter.get());
		if (listener < 0 || !send_fd(sock[1], listener)) {
			std::fprintf(stderr, "input_fails: cannot hand over the filter's notifications\n");
			_exit(1);
		}
		close(listener);
		execv(argv[0], argv);
		std::fprintf(stderr, "input_fails: %s: %s\n", argv[0], std::strerror(errno));
		_exit(127);
	}
	close(sock[1]);
	const int listener = receive_fd(sock[0]);
	close(sock[0]);

	seccomp_notif *req = nullptr;
	seccomp_notif_resp *resp = nullptr;
	if (listener >= 0 && seccomp_notify_alloc(&req, &resp) != 0) {
		std::fprintf(stderr, "input_fails: libseccomp cannot make a notification\n");
		return 1;
	}
	int status = 0;
	unsigned calls = 0;
	for (;;) {
		const pid_t ended = waitpid(pid, &status, listener >= 0 ? WNOHANG : 0);
		if (ended == pid)
			break;
		if (ended < 0) {
			std::perror("input_fails: waitpid");
			return 1;
		}
		pollfd p{listener, POLLIN, 0};
		if (poll(&p, 1, 50) != 1 || (p.revents & POLLIN) == 0)
			continue;
		// The kernel takes only a request that is all zeros.
		std::memset(req, 0, sizeof *req);
		if (seccomp_notify_receive(listener, req) == 0 &&
		    !answer(listener, *req, *resp, plan, ++calls)) {
			std::perror("input_fails: answering a call");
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
	int program = 0;
	const std::optional<Plan> plan = plan_of(argc, argv, program);
	if (!plan) {
		std::fprintf(stderr, "usage: input_fails read N EINTR [PROGRAM [ARG...]]\n"
		                     "       input_fails seek N EIO|ESPIPE [PROGRAM [ARG...]]\n"
		                     "       input_fails stuck [PROGRAM [ARG...]]\n");
		return 2;
	}
	if (argc > program)
		return run(*plan, argv + program);
	Filter filter;
	return load_filter(*plan, filter);
}
