// SPDX-License-Identifier: MIT
#define LOW 1
