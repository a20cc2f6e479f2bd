#include "ui/ui.h"

int open_framed_window(const FramedWindow& spec) {
    WindowGuard w{kit::open_window(spec.rows, spec.cols, spec.attr)};
    if (w.handle < 0) return std::exchange(w.handle, 0);
    if (const int rc = kit::place_window(w.handle, spec.row, spec.col); rc < 0) return rc;
    // Title and border share one attribute: the Info window and the
    // Configuration Notice frame their own colour in another.
    const int frame_attr = spec.title_attr != 0 ? spec.title_attr : spec.attr;
    if (!spec.border.empty()) kit::set_border(w.handle, frame_attr, spec.border);
    if (!spec.title.empty()) kit::set_title(w.handle, frame_attr, spec.title);
    if (spec.shown) kit::show_window(w.handle, 1);
    return w.release();
}
