// The simulator variables as the bench holds them, by token number.
#pragma once

#include "model/element.h"

#include <cstdint>
#include <map>
#include <set>

namespace kav::bench {

namespace tokens {
inline constexpr uint32_t simulation_time = 557; // seconds
} // namespace tokens

// Most tokens hold doubles; integer tokens (BCD frequencies, the transponder
// code, TO/FROM states, pitot heat) hold 32-bit integers. A token never set
// reads as 0.
class TokenStore {
  public:
    static bool is_integer_token(uint32_t token);

    // Sets a token from a double; an integer token takes it truncated toward
    // zero (NaN gives 0, values out of range saturate).
    void set(uint32_t token, double value);
    void set_integer(uint32_t token, uint32_t value);

    double number(uint32_t token) const;
    uint32_t integer(uint32_t token) const;

    // The token's value as a ModuleVar holds it.
    VarValue value(uint32_t token) const;

    // Fills `variable`: previous becomes the old current value.
    void fill(ModuleVar& variable) const;

    // From now on every token filled into a variable is added to `reads`
    // (null to stop), so that a host can learn which tokens its gauges read;
    // the caller keeps it alive meanwhile.
    void record_reads(std::set<uint32_t>* reads) { reads_ = reads; }

    const std::map<uint32_t, VarValue>& values() const { return values_; }
    // For its lifetime, sets of the tokens are let go: a simulation leaves
    // tokens that another source gives as they are, and reads them as given.
    class Frozen {
      public:
        Frozen(TokenStore& store, const std::set<uint32_t>& tokens);
        ~Frozen();
        Frozen(const Frozen&) = delete;
        Frozen& operator=(const Frozen&) = delete;

      private:
        TokenStore& store_;
        std::set<uint32_t> before_;
    };

  private:
    std::map<uint32_t, VarValue> values_;
    std::set<uint32_t>* reads_ = nullptr;
    std::set<uint32_t> frozen_;
};

} // namespace kav::bench
