// What the platform's dynamic loader reads of a library before any of the
// library's code runs, checked from the file so that a corrupt library is
// refused in a line rather than faulting inside the loader.
#pragma once

#include "bench/host/elf_file.h"

namespace kav::bench {

// Throws BenchError (through the reader's fail) for the first fault found:
// a file that is no x86-64 shared library; a loadable segment running past
// the file's end; another segment (the dynamic section, notes, TLS, RELRO)
// outside the loadable segments; a dynamic section without its end, or
// without its string or symbol table; the string table, the symbol table,
// its hash tables, relocation tables, version tables, initialisation arrays
// or routines lying outside the segments; a name outside the string table; a
// hash chain that loops or leads past the symbol table; a relocation writing
// outside the library's memory or naming a symbol past the table; record
// sizes the loader takes on trust other than the 64-bit ones.
void check_loadable(const ElfFile& file);

} // namespace kav::bench
