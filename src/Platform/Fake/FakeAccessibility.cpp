#include "FakeAccessibility.h"
