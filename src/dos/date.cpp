// Calendar dates: leap years, month lengths, the weekday and day arithmetic.
#include <algorithm>
#include <array>

#include "dos/dos.h"
#include "dos/dos_internal.h"

namespace dos {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(int year, int month) {
    static constexpr std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && is_leap_year(year)) return 29;
    return lengths[static_cast<std::size_t>(month - 1)];
}

int weekday(const Date& date) {
    static constexpr int offset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return -1;
    long long y = date.year;
    if (date.month < 3) --y;
    // Floor division keeps the formula right for years before 0.
    auto fdiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const long long w = y + fdiv(y, 4) - fdiv(y, 100) + fdiv(y, 400) + offset[date.month - 1] + date.day;
    const int r = static_cast<int>(w % 7);
    return r < 0 ? r + 7 : r;
}

std::string_view weekday_name(int weekday) {
    static constexpr std::array<std::string_view, 7> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                              "Thursday", "Friday", "Saturday"};
    if (weekday < 0 || weekday > 6) return "";
    return names[static_cast<std::size_t>(weekday)];
}

Date add_days(Date date, int n) {
    date.year = std::clamp(date.year, 1, 9999);
    date.month = std::clamp(date.month, 1, 12);
    date.day = std::clamp(date.day, 1, month_length(date.year, date.month));
    n = std::max(n, 0);
    // Whole months at a time: from day d of a month of length L the first of
    // the next month is L - d + 1 days ahead.
    while (date.year < 9999) {
        const int to_next = month_length(date.year, date.month) - date.day + 1;
        if (n < to_next) break;
        n -= to_next;
        date.day = 1;
        if (++date.month > 12) {
            date.month = 1;
            ++date.year;
        }
    }
    date.day = std::min(date.day + n, month_length(date.year, date.month));  // the cap only at 9999
    return date;
}

}  // namespace dos
