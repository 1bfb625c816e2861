// SPDX-License-Identifier: MIT
// The form's controls that the panel's operations work on, by their identifiers in
// template 101. Every view finds its controls by these.
#pragma once

constexpr int IDC_OUTPUT = 1000;
constexpr int IDC_INPUT = 1001;
constexpr int IDC_BIT0 = 1002;  // bit box IDC_BIT0 + i stands for bit i (D0 to D7)
constexpr int IDC_EDIT_WRITE = 1010;
constexpr int IDC_PORT_A = 1011;
constexpr int IDC_PORT_B = 1012;
constexpr int IDC_PORT_C = 1013;
constexpr int IDC_EDIT_READ = 1014;
constexpr int IDC_READ = 1015;
constexpr int IDC_WRITE = 1016;
constexpr int IDC_LOG = 1021;
constexpr int IDC_PORT_GROUP = 1022;
constexpr int IDC_CARD0 = 1034;  // the selector of card slot n is IDC_CARD0 + n
constexpr int IDC_CONN1 = 1038;
constexpr int IDC_CONN2 = 1039;
