// The window layer's own calls between its files; not part of the public face.
#pragma once

#include <string>
#include <string_view>

#include "ui/ui.h"

namespace ui {

// The box titled "NOTE:", as show_error and show_warning are.
int show_notice(BoxPlace place, std::string_view message, int number);

// One line of the note entry, read from the keyboard or, after an "@file"
// line, from the alternate input file.
int input_note_line(State& ui, int window, int row, int col, std::string_view marker, int field_col, int read_limit,
                    std::string& carry, std::string& buffer, int width);

// A menu item's help text in a window, until a key.
int show_help(BoxPlace place, std::string_view text);
// The help of the pick list's highlighted entry.
int show_list_help(int row, int col, int highlighted_row, int first_shown, const HelpLines* help);

// One call of the mouse driver; the registers come back in ui's mouse_ax..dx.
void mouse_call(State& ui, int function, int bx, int cx, int dx);
// The idle callback behind mouse_idle: a key from the mouse, or -1.
int mouse_key(State& ui, int phase);

// The command interpreter (COMSPEC, else SHELL, else /bin/sh) with the
// environment, its PROMPT prefixed by prompt_text ("$_" a line break),
// which is also printed once before the shell starts; a POSIX shell takes
// "EXIT" as well as "exit" (dos::run_shell). -1 when there is no memory
// for the environment, else 0 with the screen back, whether the
// interpreter could run or not.
int run_dos_shell(std::string_view prompt_text);

}  // namespace ui
