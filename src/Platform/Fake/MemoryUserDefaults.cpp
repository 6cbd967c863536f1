#include "MemoryUserDefaults.h"
