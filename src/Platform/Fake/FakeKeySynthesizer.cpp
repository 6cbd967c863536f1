#include "FakeKeySynthesizer.h"
