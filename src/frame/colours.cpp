// The run's colours into the kit's palette.
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace frame {

int apply_colours(const core::Settings& settings) {
    // The palette takes changes only once a window has been opened.
    const int probe = kit::open_window(1, 1, ui::ATTR_PROMPT);
    if (probe > 0) kit::close_window(probe);

    kit::set_palette(63, settings.background_attr);
    kit::set_background(63);

    int result = 0;
    for (const auto& [number, value] : settings.colours) {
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
