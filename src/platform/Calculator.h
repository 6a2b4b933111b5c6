#pragma once

#include <QStringList>

// The desktop calculators tried, in this order.
QStringList CalculatorPrograms();

// Starts the first of CalculatorPrograms found on PATH, detached from the
// program; raises Exception with the system's text when none is found or the
// one found cannot be started.
void RunCalculator();
