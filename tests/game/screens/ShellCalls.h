#pragma once

#include <string>
#include <vector>

// What the game asked of the app shell during the test.
std::vector<std::string>& shellCalls();
