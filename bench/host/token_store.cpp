/*
 * Keeps token values in one map, coded by the token's kind as a double or a 32-bit integer, and
 * converts on the way in and out. Both setters drop writes to frozen tokens, a set that Frozen
 * extends and later puts back. Reading through fill copies a value into a module variable.
 */
#include "bench/host/token_store.h"

#include "model/module_exports.h"
#include "model/numeric.h"

namespace kav::bench {

bool TokenStore::is_integer_token(uint32_t token) {
    return kav::is_integer_token(token);
}

void TokenStore::set(uint32_t token, double value) {
    if (frozen_.contains(token)) {
        return;
    }
    if (is_integer_token(token)) {
        // The signed result keeps its bits, so -1.0 is held as 0xFFFFFFFF.
        set_integer(token, static_cast<uint32_t>(truncate_to_int32(value)));
        return;
    }
    values_[token] = VarValue{.number = value};
}

void TokenStore::set_integer(uint32_t token, uint32_t value) {
    if (frozen_.contains(token)) {
        return;
    }
    // The value counts as unsigned here: 0xFFFFFFFF becomes 4294967295.0, not -1.
    if (!is_integer_token(token)) {
        set(token, static_cast<double>(value));
        return;
    }
    VarValue held{};
    held.integer = value;
    values_[token] = held;
}

VarValue TokenStore::value(uint32_t token) const {
    auto found = values_.find(token);
    if (found != values_.end()) {
        return found->second;
    }
    return VarValue{};
}

double TokenStore::number(uint32_t token) const {
    return is_integer_token(token) ? static_cast<double>(value(token).integer)
                                   : value(token).number;
}

uint32_t TokenStore::integer(uint32_t token) const {
    return is_integer_token(token) ? value(token).integer
                                   : static_cast<uint32_t>(truncate_to_int32(value(token).number));
}

TokenStore::Frozen::Frozen(TokenStore& store, const std::set<uint32_t>& tokens)
    : store_(store), before_(store.frozen_) {
    store_.frozen_.insert(tokens.begin(), tokens.end());
}

TokenStore::Frozen::~Frozen() {
    // The whole earlier set comes back, so nested guards must end in reverse order of their
    // creation.
    store_.frozen_ = std::move(before_);
}

void TokenStore::fill(ModuleVar& variable) const {
    if (variable.token == 0) {
        return;
    }
    if (reads_ != nullptr) {
        reads_->insert(variable.token);
    }
    // Must come before the next line, which overwrites the old value.
    variable.previous = variable.current;
    variable.current = value(variable.token);
}

} // namespace kav::bench
