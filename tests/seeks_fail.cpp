// seeks_fail: runs a program in which the seeks of standard input fail with
// EIO, so that the tests can show what arith does when the rest of a file
// cannot be given back, or can be given back only by hand.  A seccomp
// filter does it, built by libseccomp from rules, which a statically linked
// program cannot escape and which exec keeps.  Which seeks fail is the
// mode's choice:
//
//   all       every seek
//   moving    every seek but one that asks where the offset is (0, SEEK_CUR)
//   relative  every seek by a distance from the offset (SEEK_CUR, not 0)
//   absolute  every seek to a place counted from the start or the end
//
// Without a program, it only says whether the filter can be installed here:
// status 0 if so, and 77 with the reason if the machine has no seccomp
// filters, as when running a program.  A filter of its own that libseccomp
// or the kernel refuses is a fault of this program: status 1.
//
// usage: seeks_fail all|moving|relative|absolute [PROGRAM [ARG...]]

#include <seccomp.h>
#include <unistd.h>

#include <cerrno>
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

// Every seek of standard input that mode m fails gets EIO.  Only standard
// input's seeks are judged: an emulator that runs the program, as
// qemu-user, seeks in its own files too.  A machine without one of the two
// system calls gets no rule for it.
bool add_rules(scmp_filter_ctx f, Mode m, const Seek &s)
{
	const auto is = [](unsigned argument, scmp_compare op, scmp_datum_t value) {
		return scmp_arg_cmp{argument, op, value, 0};
	};
	const auto fail = [&](std::initializer_list<scmp_arg_cmp> when) {
		std::vector<scmp_arg_cmp> all{is(0, SCMP_CMP_EQ, STDIN_FILENO)};
		all.insert(all.end(), when);
		const int rc = seccomp_rule_add_array(f, SCMP_ACT_ERRNO(EIO), s.call,
		                                      static_cast<unsigned>(all.size()), all.data());
		return rc == 0;
	};
	bool ok = true;
	if (m == Mode::all)
		ok = fail({});
	if (m == Mode::absolute || m == Mode::moving)
		ok = fail({is(s.whence, SCMP_CMP_NE, SEEK_CUR)});
	// A distance is not 0 where any of its words is not.
	if (m == Mode::relative || m == Mode::moving) {
		for (const unsigned word : s.distance)
			ok = ok && fail({is(s.whence, SCMP_CMP_EQ, SEEK_CUR), is(word, SCMP_CMP_NE, 0)});
	}
	return ok;
}

} // namespace

int main(int argc, char *argv[])
{
	const std::optional<Mode> mode = mode_named(argc > 1 ? argv[1] : "");
	if (!mode) {
		std::fprintf(stderr, "usage: seeks_fail all|moving|relative|absolute [PROGRAM [ARG...]]\n");
		return 2;
	}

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
	const Filter filter = allowing();
	if (!filter || !add_rules(filter.get(), *mode, {SCMP_SYS(lseek), 2, {1}}) ||
	    !add_rules(filter.get(), *mode, {SCMP_SYS(_llseek), 4, {1, 2}})) {
		std::fprintf(stderr, "seeks_fail: libseccomp refused a rule of the filter\n");
		return 1;
	}
	if (const int rc = seccomp_load(filter.get()); rc != 0) {
		std::fprintf(stderr, "seeks_fail: its filter was refused: %s\n", std::strerror(-rc));
		return 1;
	}
	if (argc < 3)
		return 0;
	execv(argv[2], argv + 2);
	std::fprintf(stderr, "seeks_fail: %s: %s\n", argv[2], std::strerror(errno));
	return 127;
}
