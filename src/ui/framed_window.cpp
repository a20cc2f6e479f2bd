#include "ui/ui.h"

namespace ui {

int open_framed_window(const FramedWindow& layout) {
    WindowGuard w{kit::open_window(layout.rows, layout.cols, layout.attr)};
    if (w.handle < 0) return std::exchange(w.handle, 0);
    if (const int rc = kit::place_window(w.handle, layout.row, layout.col); rc < 0) return rc;
    // Title and border share one attribute: the Info window and the
    // Configuration Notice frame their own colour in another.
    const int frame_attr = layout.title_attr != 0 ? layout.title_attr : layout.attr;
    if (!layout.border.empty()) kit::set_border(w.handle, frame_attr, layout.border);
    if (!layout.title.empty()) kit::set_title(w.handle, frame_attr, layout.title);
    if (layout.shown) kit::show_window(w.handle, 1);
    return w.release();
}

}  // namespace ui
