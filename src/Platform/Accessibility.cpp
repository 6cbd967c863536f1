#include "Accessibility.h"

Accessibility::~Accessibility() = default;
