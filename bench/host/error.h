// The one exception type of the bench: a message fit to show a user as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace kav::bench {

class BenchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace kav::bench
