// A token the simulator keeps as its own state: it writes the token on every
// update, and a value someone else sets in between (a scenario, --set, the
// live view's inspector) is taken up as the new state.
#pragma once

#include "bench/host/token_store.h"

#include <bit>
#include <cstdint>
#include <optional>

namespace kav::bench {

class KeptToken {
  public:
    explicit constexpr KeptToken(uint32_t token) : token_(token) {}

    // The token's value when it was set since the simulator last wrote it (or
    // set at all, when the simulator never has), else nothing.
    std::optional<double> set_since(const TokenStore& tokens) const {
        if (!written_) {
            if (!tokens.values().contains(token_)) {
                return std::nullopt; // never set by anyone
            }
            return tokens.number(token_);
        }
        const double now = tokens.number(token_);
        if (std::bit_cast<uint64_t>(*written_) == std::bit_cast<uint64_t>(now)) {
            return std::nullopt;
        }
        return now;
    }
    // `state` replaced by the value set since the last write, if any.
    void take_up(const TokenStore& tokens, double& state) const {
        if (std::optional<double> set = set_since(tokens)) {
            state = *set;
        }
    }
    void write(TokenStore& tokens, double value) {
        tokens.set(token_, value);
        written_ = tokens.number(token_);
    }
    uint32_t token() const { return token_; }

  private:
    uint32_t token_;
    std::optional<double> written_;
};

} // namespace kav::bench
