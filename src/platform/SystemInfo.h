#pragma once

#include <QString>

// Product name and service level of the operating system, trimmed.
QString GetWindowsVersionText();

// True when an interface other than loopback is up and has an address.
bool IsNetworkAlive();

// Sounds the console bell; the frequency and length are a request that
// terminals without a speaker ignore.
void ConsoleBeep(int frequencyHz, int durationMs);
