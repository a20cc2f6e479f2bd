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

namespace frame {

namespace {

constexpr Command program_rows[] = {
    {101, category::choose_new_category},
    {102, stay<category::add_category>},
    {103, stay<category::delete_category>},
    {201, stay<notes::next_note>},
    {202, stay<notes::previous_note>},
    {203, stay<notes::read_chosen_note>},
    {301, stay<notes::write_for_selected_date>},
    {302, stay<notes::write_for_range_of_dates>},
    {303, stay<notes::copy_note>},
    {401, search::note_search_command},
    {402, phone::phone_search_command<phone::PHONE_SEARCH_LINE>},
    {501, phone::phone_search_command<phone::PHONE_SEARCH_LINE>},
    {502, phone::phone_search_command<phone::PHONE_SEARCH_NAME>},
    {503, phone::phone_search_command<phone::PHONE_SEARCH_INFO>},
    {504, stay<phone::browse_phone_list>},
    {505, stay<phone::add_phone_entry>},
    {506, stay<phone::edit_phone_list>},
    {601, stay<notes::delete_note>},
    {602, stay<notes::edit_note_command>},
    {603, stay<notes::text_editor_command>},
    {604, stay<notes::print_notes_command>},
    {605, stay<dates::ask_calendar_month>},
    {606, stay<ui::system_access_command>},
    {701, confirm_exit},
    {702, stay<show_info_window>},
};

}  // namespace

std::span<const Command> program_commands() { return program_rows; }

int run_command(core::Session& s, std::span<const Command> commands, int number) {
    const auto row = std::find_if(commands.begin(), commands.end(),
                                  [number](const Command& c) { return c.number == number; });
    return row == commands.end() ? core::COMMAND_STAY : row->run(s);
}

}  // namespace frame
