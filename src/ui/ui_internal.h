// Shared by the window layer's files. Not part of the public face.
#pragma once

#include "kit/kit.h"

namespace ui_detail {

// Closes a window also when a key wait is left by an exception.
struct WindowGuard {
    int handle;
    ~WindowGuard() {
        if (handle > 0) kit::close_window(handle);
    }
};

}  // namespace ui_detail
