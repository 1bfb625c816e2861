// SPDX-License-Identifier: MIT
#define HIGH 2
