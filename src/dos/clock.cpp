// The clock: local date and time, or a fixed date set by a test.
#include "dos/dos.h"

#include <ctime>

namespace dos {
namespace {

bool test_date_set = false;
Date test_date;

}  // namespace

DateTime get_date_time() {
    if (test_date_set) return DateTime{test_date, 12, 0, 0};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (localtime_r(&now, &tm) == nullptr) return DateTime{{1980, 1, 1}, 0, 0, 0};
    return DateTime{{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void set_test_date(int year, int month, int day) {
    test_date_set = true;
    test_date = Date{year, month, day};
}

void clear_test_date() { test_date_set = false; }

}  // namespace dos
