#pragma once

#include <string>

// An amount of yen as the player reads it: below 10^4 a plain number (one decimal when
// withDecimal is set), above it the two highest of the units 万, 亿, 兆, 京, 垓 and 𥝱 that step
// by 10^4 (a lower count of 0 drops the lower unit), and from 10^28 a count of 穣 with one
// decimal.
std::string formatMoney(bool withDecimal, double amount);
