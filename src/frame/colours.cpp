// The installed colours into the kit's palette.
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace frame {

int apply_colours() {
    // The palette takes changes only once a window has been opened.
    const int probe = kit::open_window(1, 1, ui::ATTR_PROMPT);
    if (probe > 0) kit::close_window(probe);

    const volatile core::ParamBlock& block = core::param_block();
    kit::set_palette(63, block.background_attr);
    kit::set_background(63);

    int result = 0;
    for (int i = 0; i < 11; ++i) {
        const int number = block.colour_numbers[i];
        const int value = block.colour_values[i];
        result = kit::set_palette(number, value);
        if (result != 0) {
            ui::show_error(ui::COLOUR_BOX, "Error return setting display parameters ", result);
            ui::show_error(ui::COLOUR_BOX, "Color number ", number);
            ui::show_error(ui::COLOUR_BOX, "Color value ", value);
        }
    }
    return result;
}

}  // namespace frame
