/* Supplies the constant used by both low.c and high.c. */
#define LOW 1
