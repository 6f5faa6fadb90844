// The header in a C++17 program: the same steps as the C one.
#include "header_use.c"
