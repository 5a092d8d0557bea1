#pragma once

// The users of the demo company 001, by their user id.
namespace ldxtest::demo_users {
constexpr int ADM = 1, KMA = 2, JBE = 3, SWE = 4, LHO = 5;
} // namespace ldxtest::demo_users
