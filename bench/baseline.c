/* The same job as a user would first write it in C: naive on purpose, so that
 * lint's advice against its declarations and its scanf is not taken. */
#include <stdio.h>

int main(void)
{
	int a, b; /* NOLINT(readability-isolate-declaration) */
	int vyslInt;
	float vyslReal;

	printf("Zadejte dve cela cisla a a b oddelena mezerou:\n");
	scanf("%d %d", &a, &b); /* NOLINT(cert-err34-c) */
	vyslInt = a + b;
	printf("%d + %d = %d\n", a, b, vyslInt);
	vyslInt = a - b;
	printf("%d - %d = %d\n", a, b, vyslInt);
	vyslInt = a * b;
	printf("%d * %d = %d\n", a, b, vyslInt);
	vyslReal = (float)a / (float)b;
	printf("%d / %d = %f\n", a, b, vyslReal);
	return 0;
}
