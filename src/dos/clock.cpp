// The clock: local date and time, or a fixed date set by a test.
#include "dos/dos.h"

#include <ctime>

namespace dos {
namespace {

bool test_date_set = false;
int test_year = 0, test_month = 0, test_day = 0;

}  // namespace

int day_of_week(int year, int month, int day) {
    static constexpr int offset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    long long y = year;
    if (month < 3) --y;
    // Floor division keeps the formula right for years before 0.
    auto fdiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    long long w = y + fdiv(y, 4) - fdiv(y, 100) + fdiv(y, 400) + offset[month - 1] + day;
    int r = static_cast<int>(w % 7);
    return r < 0 ? r + 7 : r;
}

DateTime get_date_time() {
    if (test_date_set) {
        return DateTime{test_year, test_month, test_day, 12, 0, 0,
                        day_of_week(test_year, test_month, test_day)};
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (localtime_r(&now, &tm) == nullptr) return DateTime{1980, 1, 1, 0, 0, 0, 2};
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                    tm.tm_hour,        tm.tm_min,     tm.tm_sec, tm.tm_wday};
}

void set_test_date(int year, int month, int day) {
    test_date_set = true;
    test_year = year;
    test_month = month;
    test_day = day;
}

void clear_test_date() { test_date_set = false; }

}  // namespace dos
