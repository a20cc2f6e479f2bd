// What a host command printed on its two streams, and what it returned.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_files {

struct Printed {
    int code = 0;
    std::string out, err;
};

// Runs command(out, err) with both streams kept in memory.
template <typename Command>
Printed printed_by(Command command) {
    char* out_text = nullptr;
    char* err_text = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    Printed p;
    p.code = command(out, err);
    std::fclose(out);
    std::fclose(err);
    p.out.assign(out_text, out_size);
    p.err.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    return p;
}

}  // namespace test_files
