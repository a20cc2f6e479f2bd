// The command table: every menu command the program has, by number. A
// number without a row does nothing.
#include <algorithm>

#include "category/category.h"
#include "core/core.h"
#include "dates/dates.h"
#include "frame/frame.h"
#include "notes/notes.h"
#include "phone/phone.h"
#include "search/search.h"
#include "ui/ui.h"

namespace {

constexpr Command program_rows[] = {
    {101, choose_new_category},
    {102, stay<add_category>},
    {103, stay<delete_category>},
    {201, stay<next_note>},
    {202, stay<previous_note>},
    {203, stay<read_chosen_note>},
    {301, stay<write_for_selected_date>},
    {302, stay<write_for_range_of_dates>},
    {303, stay<copy_note>},
    {401, note_search_command},
    {402, phone_search_command<PHONE_SEARCH_LINE>},
    {501, phone_search_command<PHONE_SEARCH_LINE>},
    {502, phone_search_command<PHONE_SEARCH_NAME>},
    {503, phone_search_command<PHONE_SEARCH_INFO>},
    {504, stay<browse_phone_list>},
    {505, stay<add_phone_entry>},
    {506, stay<edit_phone_list>},
    {601, stay<delete_note>},
    {602, stay<edit_note_command>},
    {603, stay<text_editor_command>},
    {604, stay<print_notes_command>},
    {605, stay<ask_calendar_month>},
    {606, stay<system_access_command>},
    {701, confirm_exit},
    {702, stay<show_info_window>},
};

}  // namespace

std::span<const Command> program_commands() { return program_rows; }

std::span<const Command> command_table = program_commands();

int run_command(int number) {
    const auto row = std::find_if(command_table.begin(), command_table.end(),
                                  [number](const Command& c) { return c.number == number; });
    return row == command_table.end() ? COMMAND_STAY : row->run();
}
