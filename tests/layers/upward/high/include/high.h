/* Supplies the constant used by both high.c and low/relative.c. */
#define HIGH 2
