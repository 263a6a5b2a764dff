/*
 * Wall time of whole runs, in pairs: each round starts every program once,
 * in turn, on the same input, so that a noisy machine slows all alike.
 *
 * usage: timer ROUNDS INPUT PROGRAM...   (the last one is the reference)
 *
 * Prints, for each program, its path, its median time in microseconds, and
 * the median ratio of its time to the reference's in the same round.  A run
 * that does not exit 0 stops it with status 1.
 */
/* POSIX's own feature-test macro, which lint takes for a reserved name. */
/* NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double run_once(const char *program, const char *input)
{
	posix_spawn_file_actions_t actions;
	struct timespec start;
	struct timespec end;
	pid_t pid;
	int status;
	char *argv[2];

	argv[0] = (char *)program;
	argv[1] = NULL;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	clock_gettime(CLOCK_MONOTONIC, &start);
	if (posix_spawn(&pid, program, &actions, NULL, argv, environ) != 0) {
		perror(program);
		exit(1);
	}
	if (waitpid(pid, &status, 0) != pid) {
		perror("waitpid");
		exit(1);
	}
	clock_gettime(CLOCK_MONOTONIC, &end);
	posix_spawn_file_actions_destroy(&actions);
	/* A run that fails is no measurement of the program's work. */
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		if (WIFSIGNALED(status))
			fprintf(stderr, "timer: %s was ended by signal %d\n", program, WTERMSIG(status));
		else
			fprintf(stderr, "timer: %s exited with status %d\n", program, WEXITSTATUS(status));
		exit(1);
	}
	return ((double)(end.tv_sec - start.tv_sec) * 1e6) + ((double)(end.tv_nsec - start.tv_nsec) / 1e3);
}

static int compare(const void *x, const void *y)
{
	const double a = *(const double *)x;
	const double b = *(const double *)y;
	return (a > b) - (a < b);
}

static double median(double *v, size_t n)
{
	qsort(v, n, sizeof *v, compare);
	return n % 2 ? v[n / 2] : (v[(n / 2) - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
	char *end = NULL;
	const long asked = argc < 4 ? 0 : strtol(argv[1], &end, 10);
	size_t rounds;
	size_t programs;
	size_t r;
	size_t p;
	double *times;
	double *ratios;

	if (asked < 1 || *end != '\0') {
		fprintf(stderr, "usage: timer ROUNDS INPUT PROGRAM...\n");
		return 2;
	}
	rounds = (size_t)asked;
	programs = (size_t)argc - 3;
	times = calloc(rounds * programs, sizeof *times);
	ratios = calloc(rounds, sizeof *ratios);
	if (times == NULL || ratios == NULL)
		return 1;
	for (p = 0; p < programs; p++) /* warm the page cache */
		run_once(argv[3 + p], argv[2]);
	for (r = 0; r < rounds; r++)
		for (p = 0; p < programs; p++) {
			/* Rotate who goes first, so that no program always follows another. */
			const size_t q = (p + r) % programs;
			times[(q * rounds) + r] = run_once(argv[3 + q], argv[2]);
		}
	/* The reference goes last: sorting its times would break the pairs. */
	for (p = 0; p < programs; p++) {
		const double *ref = times + ((programs - 1) * rounds);
		for (r = 0; r < rounds; r++)
			ratios[r] = times[(p * rounds) + r] / ref[r];
		const double ratio = median(ratios, rounds);
		printf("%s %.1f %.3f\n", argv[3 + p], median(times + (p * rounds), rounds), ratio);
	}
	return 0;
}
