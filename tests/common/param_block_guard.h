// The parameter block as it was when the guard was made, put back when it
// goes: a test may change any field of the program's own copy.
#pragma once

#include <array>
#include <cstddef>

#include "core/param_block.h"

namespace test_files {

class ParamBlockGuard {
public:
    ParamBlockGuard() {
        const auto* bytes = reinterpret_cast<const volatile unsigned char*>(&core::param_block());
        for (std::size_t i = 0; i < saved_.size(); ++i) saved_[i] = bytes[i];
    }
    ~ParamBlockGuard() { restore(); }
    // The saved block back now (a fixture's TearDown).
    void restore() const {
        auto* bytes = reinterpret_cast<volatile unsigned char*>(&core::writable_param_block());
        for (std::size_t i = 0; i < saved_.size(); ++i) bytes[i] = saved_[i];
    }
    ParamBlockGuard(const ParamBlockGuard&) = delete;
    ParamBlockGuard& operator=(const ParamBlockGuard&) = delete;

private:
    std::array<unsigned char, sizeof(core::ParamBlock)> saved_{};
};

}  // namespace test_files
