// The UCRT's header of the terminate handler; its declarations are in <eh.h>.
#pragma once

#include <eh.h>
