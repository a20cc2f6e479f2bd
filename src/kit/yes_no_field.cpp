// The Yes/No field: a prompt and its answer, set by Y/N (T/F, 1/0) until Enter or Esc.

#include "kit/kit_internal.h"

namespace kit {

// Loops on read_key(), redrawing the answer beside the prompt after each key that does not end the
// field. The incoming result chooses the first answer, and Enter stores the one shown. Esc stores
// No, whatever was shown, so a caller cannot tell it from a No confirmed with Enter.
int yes_no_field(int handle, int row, int col, std::string_view prompt, int attr, int& result) {
    int answer = result ? 1 : 0;
    print_at(handle, row, col, prompt);
    int answer_col = col + static_cast<int>(detail::decode_text(prompt).size()) + 1;
    for (;;) {
        // The blank in "No " wipes the last letter of an earlier "Yes".
        print_at_attr(handle, row, answer_col, attr, answer ? "Yes" : "No ");
        int k = read_key();
        switch (k) {
            case 'Y':
            case 'y':
            case 'T':
            case 't':
            case '1': answer = 1; break;
            case 'N':
            case 'n':
            case 'F':
            case 'f':
            case '0': answer = 0; break;
            case KEY_ESC:
                answer = 0;
                print_at_attr(handle, row, answer_col, attr, "No ");
                result = answer;
                return answer;
            case KEY_ENTER: result = answer; return answer;
            default: break;
        }
    }
}

}  // namespace kit
