// SPDX-License-Identifier: MIT
/*
 * The numbers of the Windows registry that the registry calls of this software take
 * and give: the root keys below which the card library reads, the access it asks
 * for, and the types of values. Plain C, for every layer and for programs of the
 * driver layer's installed interface.
 */
#ifndef TARVEX_REGISTRY_H
#define TARVEX_REGISTRY_H

/* Root keys, as Windows numbers its predefined handles. */
#define TARVEX_HKEY_LOCAL_MACHINE 0x80000002u
#define TARVEX_HKEY_DYN_DATA 0x80000006u

/* Read access to a key and what lies below it. */
#define TARVEX_KEY_READ 0x20019u

/* Types of values. */
#define TARVEX_REG_NONE 0u
#define TARVEX_REG_SZ 1u
#define TARVEX_REG_EXPAND_SZ 2u
#define TARVEX_REG_BINARY 3u
#define TARVEX_REG_DWORD 4u
#define TARVEX_REG_MULTI_SZ 7u

#endif
