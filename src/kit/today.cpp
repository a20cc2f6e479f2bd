// The date and time of the DOS clock (kept apart so that code not asking
// for the clock does not pull in the DOS services).

#include "dos/dos.h"
#include "kit/kit.h"

namespace kit {

KitDate today() {
    dos::DateTime t = dos::get_date_time();
    return KitDate{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace kit
