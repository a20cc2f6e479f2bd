// Shared set-up of the phone tests: a fresh session and headless screen, the note directory
// C:\NOTES\ on a temporary drive, dialling installed on COM1, and a
// pseudo-terminal standing in for the modem on that port.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/note_dir.h"
#include "common/screen.h"
#include "common/temp_drive.h"
#include "core/core.h"
#include "dos/dos.h"
#include "kit/kit.h"
#include "phone/phone.h"
#include "search/search.h"
#include "ui/ui.h"

using namespace phone;
using namespace search;
using namespace ui;

namespace fs = std::filesystem;
namespace hl = kit::headless;

class PhoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::start_headless();
        hl::clear_keys();
        s.ui.mouse_state = 0;
        ASSERT_NO_FATAL_FAILURE(test_files::use_note_directory("phone_test_", root, dir, s.core));
        install_dialling(1, 1, 0, "");

        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        ASSERT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0);
        modem = name;
        const char* old = std::getenv("KIVEL_COM1");
        saved_com1 = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("KIVEL_COM1", modem.c_str(), 1);
    }
    void TearDown() override {
        hl::clear_keys();
        dos::serial_close_all();
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
        if (saved_com1)
            setenv("KIVEL_COM1", saved_com1->c_str(), 1);
        else
            unsetenv("KIVEL_COM1");
        test_files::remove_temp_dir(root);
    }

    void install_dialling(int16_t on, int16_t port, int16_t pulse, const std::string& prefix) {
        s.settings.dialling = on != 0;
        s.settings.com_port = port;
        s.settings.pulse = pulse != 0;
        s.settings.dial_prefix = prefix;
    }

    // What reached the modem so far (waits a little for the first byte).
    std::string modem_bytes(int wait_ms = 200) {
        std::string got;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, got.empty() ? wait_ms : 20) <= 0) break;
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

    void write_list(const std::string& bytes) { test_files::write_file(dir / "PHONE.KVL", bytes); }
    std::string list_bytes() { return test_files::read_file(dir / "PHONE.KVL"); }

    // The screen when the program next waits for a key, then that key.
    void look_then_key(test_screen::Screen& into, int key) {
        hl::push_action([&into] { into = test_screen::rows(); });
        hl::push_key(key);
    }
    static bool on_screen(const test_screen::Screen& s, const std::string& text) {
        return test_screen::joined(s).find(text) != std::string::npos;
    }

    core::Session s;  // fresh for every test
    fs::path root, dir;
    std::optional<std::string> saved_com1;
    std::string modem;
    int master = -1, slave = -1;
};
