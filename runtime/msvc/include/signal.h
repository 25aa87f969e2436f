// Wine's <signal.h> and the type the UCRT gives a flag that a signal handler may set.
#pragma once

#include_next <signal.h>

typedef int sig_atomic_t;
