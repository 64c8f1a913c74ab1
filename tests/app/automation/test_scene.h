#pragma once
// A small scene for driving: a board of 7 x 9 cells of 100 units at canvas point (10, 190) that
// records taps and drags by cell, a saved counter with an "Add" button, and an "Ask" button that
// opens a message box offering ten more.
#include <string>

namespace AutomationTest {

// Runs the driver on the test scene (the child side of the tests).
int Drive(const std::string& self, const std::string& script, const std::string& dataDir);

}  // namespace AutomationTest
