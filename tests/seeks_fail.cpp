// seeks_fail: runs a program in which every seek fails with EIO, so that the
// tests can show what arith does when the rest of a file cannot be given
// back.  A seccomp filter does it, which a statically linked program cannot
// escape and which exec keeps.  Without a program, it only says whether the
// filter can be installed here: status 0 if so, and 77 with the reason if
// the machine has no seccomp filters, as when running a program.  A filter
// of its own that the kernel refuses is a fault of this program: status 1.
//
// usage: seeks_fail [PROGRAM [ARG...]]

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int cannot = 77;

#if defined(__x86_64__)
#define SEEKS_FAIL_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define SEEKS_FAIL_ARCH AUDIT_ARCH_AARCH64
#endif

constexpr sock_filter load(std::uint32_t offset)
{
	return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset);
}

// On to the next instruction if the value loaded is v, else past the next
// skip ones.
constexpr sock_filter unless_equal(std::uint32_t v, std::uint8_t skip)
{
	return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, v, 0, skip);
}

constexpr sock_filter give(std::uint32_t action)
{
	return BPF_STMT(BPF_RET | BPF_K, action);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SEEKS_FAIL_ARCH
	constexpr sock_filter fail = give(SECCOMP_RET_ERRNO | EIO);
	// By architecture, then by system call.  A 32-bit x86 program, which
	// seeks with _llseek (140) or lseek (19), runs on x86-64 as well; on
	// other machines its rule is never met.
	std::array program{
		load(offsetof(seccomp_data, arch)),
		unless_equal(SEEKS_FAIL_ARCH, 3),
		load(offsetof(seccomp_data, nr)),
		unless_equal(__NR_lseek, 1),
		fail,
		load(offsetof(seccomp_data, arch)),
		unless_equal(AUDIT_ARCH_I386, 5),
		load(offsetof(seccomp_data, nr)),
		unless_equal(19, 1),
		fail,
		unless_equal(140, 1),
		fail,
		give(SECCOMP_RET_ALLOW),
	};
	// Whether the machine has seccomp filters is learnt from one that
	// allows everything, so that a fault in the real one is not taken for
	// a machine without them.
	std::array allow{give(SECCOMP_RET_ALLOW)};
	const sock_fprog allow_all{static_cast<unsigned short>(allow.size()), allow.data()};
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
	    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &allow_all) != 0) {
		std::fprintf(stderr, "seeks_fail: no seccomp filter here: %s\n", std::strerror(errno));
		return cannot;
	}
	const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
	if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
		std::fprintf(stderr, "seeks_fail: its filter was refused: %s\n", std::strerror(errno));
		return 1;
	}
	if (argc < 2)
		return 0;
	execv(argv[1], argv + 1);
	std::fprintf(stderr, "seeks_fail: %s: %s\n", argv[1], std::strerror(errno));
	return 127;
#else
	(void)argc;
	(void)argv;
	std::fprintf(stderr, "seeks_fail: no seccomp filter for this machine\n");
	return cannot;
#endif
}
