// The deterministic text backend: fixed cells and solid boxes (rules in platform/TextBackend.h).
#pragma once

#include "platform/TextBackend.h"

TextBackend& TestTextBackendInstance();
