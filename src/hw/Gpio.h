#pragma once

#include <QtGlobal>

// The board's GPIO as the link code uses it, through the platform layer: the
// board build maps the registers, the host build answers "no GPIO" unless a
// test sets a level.

// Maps the GPIO block; true when it is mapped. Called by HwApi::Init.
bool gpioInit();
// Level 0 or 1 of a pin, or -1 when there is no GPIO access.
int gpioRead(int pin);
// The board revision's low 8 bits from /proc/cpuinfo (0 when none).
quint8 gpioCpuRevision();
// Sets a pin's pull-up/down (0 off, 1 down, 2 up).
void gpioSetPull(int pin, unsigned mode);
// The processor's temperature in degrees Celsius, -273.0 when unknown.
float gpioCpuTemperature();
