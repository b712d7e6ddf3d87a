// The host's working fields of the records a gauge is made of, written as a
// host may write them: with a pattern of its own. A module that reads them, or
// keeps its records where they cannot be written, shows it.
#pragma once

#include "model/gauge_header.h"

#include <cstdint>

namespace kav::bench {

// Whose record is written: the module's own, or the bench's copy of an
// element, whose host_data and variables' previous values are the bench's own
// (it keeps its node in the one and fills the others as it fills the
// variables).
enum class RecordOwner { module, bench_copy };

class HostFieldWriter {
  public:
    // Every byte of every field written becomes `pattern`.
    explicit HostFieldWriter(unsigned char pattern) : pattern_(pattern) {}

    void write(GaugeHeader& header);
    // The element's whole record, as its kind has it.
    void write(Element& element, RecordOwner owner);
    void write(ModuleVar& variable, RecordOwner owner);
    void write(CalibrationPoint& row);
    void write(MouseRect& rect);

    // Fields written so far (an array of words counts once).
    uint64_t fields_written() const { return fields_; }

  private:
    template <class Field> void fill(Field& field);

    unsigned char pattern_;
    uint64_t fields_ = 0;
};

} // namespace kav::bench
