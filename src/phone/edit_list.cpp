// Edit Phone List: the whole phone list in the user's own editor.
#include "notes/notes.h"
#include "phone/phone.h"

int edit_phone_list() {
    if (ask_editor() < 0) return 0;   // no editor given: nothing is done
    call_editor(phone_list_path());
    return 0;
}
