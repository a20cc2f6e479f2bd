// Dialling: the Hayes command for a number goes out byte by byte on the
// serial port of the parameter block; a key hangs the modem up again.
// Nothing is read back and no delay is made.
#include <string>

#include "core/core.h"
#include "dos/dos.h"
#include "phone/phone.h"
#include "ui/ui.h"

namespace phone {

namespace {

constexpr uint8_t CR = 13;

// The bytes of text and a carriage return; stops at the first byte that
// does not go out and gives its status.
int send_command(std::string_view text, int port_index) {
    for (char c : text)
        if (const int status = send_byte(port_index, static_cast<uint8_t>(c)); status != 0) return status;
    return send_byte(port_index, CR);
}

// A port that cannot be opened, or that stays blocked past the DOS layer's
// wait, is named in a box; nothing else is claimed.
void report_port(int port_index, int status) {
    ui::show_error(ui::PHONE_BOX, "Can not send to serial port COM" + std::to_string(port_index + 1) + ".", status);
}

}  // namespace

int send_byte(int port_index, uint8_t byte) { return dos::serial_send(port_index, byte); }

int dial_number(const core::Settings& settings, std::string_view number) {
    if (!settings.dialling) {
        ui::show_warning(ui::PHONE_BOX, "KIVEL is not installed for dialing, Run SETOPT.", 0);
        return -1;
    }
    const int port_index = settings.com_port - 1;
    std::string command = "ATH1  D";
    command += settings.pulse ? 'P' : 'T';
    command += settings.dial_prefix;
    command += number;

    int status = send_command(command, port_index);
    if (status != 0) {
        report_port(port_index, status);
        return status;
    }
    ui::show_box(ui::DIAL_BOX, "**** PRESS ANY KEY TO DISCONNECT MODEM ****", 0, "DIALING " + std::string(number));
    status = send_command("ATH0", port_index);
    if (status != 0) report_port(port_index, status);
    return status;
}

}  // namespace phone
