#include "KeySynthesizer.h"

KeySynthesizer::~KeySynthesizer() = default;
