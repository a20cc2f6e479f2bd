// The floor of a full-screen start-up: a minimal C++ ncursesw program that
// fills the 80x25 screen in colour, ends its last row with "FLOOR-READY"
// and waits for a key.
#include <clocale>
#include <string>

#include <curses.h>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    attron(COLOR_PAIR(1));
    const std::string row(80, '=');
    for (int y = 0; y < 24; ++y) mvaddnstr(y, 0, row.c_str(), 80);
    mvaddstr(24, 0, "FLOOR-READY");
    refresh();
    getch();
    endwin();
    return 0;
}
