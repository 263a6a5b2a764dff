// seeks_fail: runs a program in which the seeks of standard input fail with
// EIO, so that the tests can show what arith does when the rest of a file
// cannot be given back, or can be given back only by hand.  A seccomp
// filter does it, which a statically linked program cannot escape and which
// exec keeps.  Which seeks fail is the mode's choice:
//
//   all       every seek
//   moving    every seek but one that asks where the offset is (0, SEEK_CUR)
//   relative  every seek by a distance from the offset (SEEK_CUR, not 0)
//   absolute  every seek to a place counted from the start or the end
//
// Without a program, it only says whether the filter can be installed here:
// status 0 if so, and 77 with the reason if the machine has no seccomp
// filters, as when running a program.  A filter of its own that the kernel
// refuses is a fault of this program: status 1.
//
// usage: seeks_fail all|moving|relative|absolute [PROGRAM [ARG...]]

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int cannot = 77;

#if defined(__x86_64__)
#define SEEKS_FAIL_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define SEEKS_FAIL_ARCH AUDIT_ARCH_AARCH64
#endif

enum class Mode : std::uint8_t { all, moving, relative, absolute };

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
	return std::nullopt;
}

#ifdef SEEKS_FAIL_ARCH

constexpr sock_filter load(std::size_t offset)
{
	return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(offset));
}

// On past the next yes instructions if the value loaded is v, else past the
// next no ones; the filters here are far shorter than the 255 that a jump
// can pass.
constexpr sock_filter if_equal(std::uint32_t v, std::size_t yes, std::size_t no)
{
	return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, v, static_cast<std::uint8_t>(yes),
	                static_cast<std::uint8_t>(no));
}

constexpr sock_filter give(std::uint32_t action)
{
	return BPF_STMT(BPF_RET | BPF_K, action);
}

// The 32-bit word of a system call's argument, the low one first where
// the machine is little-endian, as every machine here is.
constexpr std::size_t word(int argument, int high)
{
	return offsetof(seccomp_data, args) + (8 * static_cast<std::size_t>(argument)) +
	       (4 * static_cast<std::size_t>(high));
}

// Where a seek's arguments are: the word that holds how it seeks, and the
// two words of its distance, high and low.
struct Seek {
	std::size_t whence;
	std::size_t high;
	std::size_t low;
};

// What a seek of this layout gets in mode m.  Only standard input's seeks
// are judged: an emulator that runs the program, as qemu-user, seeks in its
// own files too.  The instructions end in a return whatever path they take,
// the last of them the one that allows.
std::vector<sock_filter> judge(Mode m, Seek s)
{
	constexpr sock_filter fail = give(SECCOMP_RET_ERRNO | EIO);
	constexpr sock_filter allow = give(SECCOMP_RET_ALLOW);
	std::vector<sock_filter> body;
	if (m == Mode::all) {
		body = {fail, allow};
	} else if (m == Mode::absolute) {
		body = {load(s.whence), if_equal(SEEK_CUR, 1, 0), fail, allow};
	} else {
		// A seek that is not from the offset: allowed in mode relative,
		// and moving in mode moving.  Then a distance of 0 allowed, any
		// other failed.
		const std::size_t not_from_offset = m == Mode::relative ? 5 : 4;
		body = {
			load(s.whence), if_equal(SEEK_CUR, 0, not_from_offset),
			load(s.low),    if_equal(0, 0, 2),
			load(s.high),   if_equal(0, 1, 0),
			fail,           allow,
		};
	}
	std::vector<sock_filter> p{load(word(0, 0)), if_equal(STDIN_FILENO, 0, body.size() - 1)};
	p.insert(p.end(), body.begin(), body.end());
	return p;
}

// The program's instructions: by architecture, then by system call, each
// system call that seeks judged by the mode.  A 32-bit x86 program, which
// seeks with _llseek (140) or lseek (19), runs on x86-64 as well; on other
// machines its rule is never met.
std::vector<sock_filter> filter(Mode m)
{
	// lseek's distance is one argument, which the kernel widens with zeros
	// for a 32-bit program; _llseek's is two, high and low.
	const std::vector<sock_filter> lseek = judge(m, {word(2, 0), word(1, 1), word(1, 0)});
	const std::vector<sock_filter> llseek = judge(m, {word(4, 0), word(1, 0), word(2, 0)});

	std::vector<sock_filter> p;
	const auto append = [&p](const std::vector<sock_filter> &v) {
		p.insert(p.end(), v.begin(), v.end());
	};
	append({load(offsetof(seccomp_data, arch)), if_equal(SEEKS_FAIL_ARCH, 0, 2 + lseek.size()),
	        load(offsetof(seccomp_data, nr)), if_equal(__NR_lseek, 0, lseek.size())});
	append(lseek);
	append({load(offsetof(seccomp_data, arch)),
	        if_equal(AUDIT_ARCH_I386, 0, 3 + lseek.size() + llseek.size()),
	        load(offsetof(seccomp_data, nr)), if_equal(19, 0, lseek.size())});
	append(lseek);
	append({if_equal(140, 0, llseek.size())});
	append(llseek);
	append({give(SECCOMP_RET_ALLOW)});
	return p;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
	const std::optional<Mode> mode = mode_named(argc > 1 ? argv[1] : "");
	if (!mode) {
		std::fprintf(stderr, "usage: seeks_fail all|moving|relative|absolute [PROGRAM [ARG...]]\n");
		return 2;
	}
#ifdef SEEKS_FAIL_ARCH
	std::vector<sock_filter> program = filter(*mode);

	// Whether the machine has seccomp filters is learnt from one that
	// allows everything, so that a fault in the real one is not taken for
	// a machine without them.
	sock_filter allow = give(SECCOMP_RET_ALLOW);
	const sock_fprog allow_all{1, &allow};
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
	    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &allow_all) != 0) {
		std::fprintf(stderr, "seeks_fail: no seccomp filter here: %s\n", std::strerror(errno));
		return cannot;
	}
	const sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
	if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0) {
		std::fprintf(stderr, "seeks_fail: its filter was refused: %s\n", std::strerror(errno));
		return 1;
	}
	if (argc < 3)
		return 0;
	execv(argv[2], argv + 2);
	std::fprintf(stderr, "seeks_fail: %s: %s\n", argv[2], std::strerror(errno));
	return 127;
#else
	std::fprintf(stderr, "seeks_fail: no seccomp filter for this machine\n");
	return cannot;
#endif
}
