// What the records' binary form depends on, per target: the calling convention
// of every function the host and the module call through a record, and the
// padding the targets' alignment puts between fields.
//
// Targets: x86-64 Linux (the bench), 32-bit x86 Windows and x86-64 Windows (the
// host). model/record_layout.h pins every record's size and field offsets on
// each of them.
#pragma once

#include <cstdint>

// The calling convention of every function reached through a record: header
// routines, module routines, element, mouse and gauge callbacks, and the
// host's services. On 32-bit Windows it is that of the platform's own
// callbacks (stdcall); elsewhere there is only the default. A host with
// another convention changes this one line.
#if defined(_WIN32) && !defined(_WIN64)
#define KAV_CALLBACK __attribute__((stdcall))
#else
#define KAV_CALLBACK
#endif

// How the module exports its two records by name (and nothing else): default
// visibility in a library built with hidden visibility; a Windows DLL lists
// them in its module definition file instead.
#if defined(_WIN32)
#define KAV_EXPORT
#else
#define KAV_EXPORT [[gnu::visibility("default")]]
#endif

// Padding written out as a named field where alignment puts it only on targets
// with 64-bit pointers (a 32-bit field before a pointer), so that no record has
// an unnamed byte on any target.
#if UINTPTR_MAX == UINT64_MAX
#define KAV_PADDING_ON_64_BIT(name) uint32_t name{};
#elif UINTPTR_MAX == UINT32_MAX
#define KAV_PADDING_ON_64_BIT(name)
#else
#error "records are laid out for targets with 32- or 64-bit pointers"
#endif
