// Edit Phone List: the whole phone list in the user's own editor.
#include "notes/notes.h"
#include "phone/phone.h"

namespace phone {

int edit_phone_list(core::Session& s) {
    if (notes::ask_editor(s) < 0) return 0;  // no editor given: nothing is done
    notes::call_editor(s, phone_list_path(s.core));
    return 0;
}

}  // namespace phone
