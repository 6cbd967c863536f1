#include "AccessibilityElement.h"

AccessibilityElement::~AccessibilityElement() = default;
