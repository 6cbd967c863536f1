#include "FakeTerminationSignals.h"
