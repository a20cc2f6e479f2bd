// A CalDAV/CardDAV server and vdirsyncer for the tests of the sync, as a
// user's set-up has them: Radicale on 127.0.0.1 at a free port, its storage
// in a temporary folder, no passwords; and a vdirsyncer configuration that
// pairs KIVEL's two vdirs (calendar, contacts) and the two vdirs of another
// machine with the same two server collections.
//
//   e2e::DavSync dav;                  // starts the server, writes the configuration
//   ASSERT_EQ(dav.discover().code, 0); // creates the collections on both sides
//   ... kv --sync-ics dav.kivel_calendar() ...
//   ASSERT_EQ(dav.carry_out().code, 0);  // KIVEL's vdirs to the other machine's
//   ... the other machine's items are in dav.other_calendar() ...
//
// The server is stopped when the DavSync goes, and killed with the test
// program should that die first: no test leaves it running.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "harness.h"

namespace e2e {

// Why the tests of the sync cannot run on this machine (radicale or
// vdirsyncer missing), or empty when they can.
std::string dav_tools_missing();

// Radicale serving a storage folder on 127.0.0.1, answering before the
// constructor returns (std::runtime_error, with its log, when it does not).
class Radicale {
public:
    explicit Radicale(const std::filesystem::path& folder);
    ~Radicale();
    Radicale(const Radicale&) = delete;
    Radicale& operator=(const Radicale&) = delete;
    std::string url() const;  // "http://127.0.0.1:<port>/"
    pid_t pid() const { return pid_; }

private:
    bool start(int port);
    void stop();
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

class DavSync {
public:
    DavSync();
    DavSync(const DavSync&) = delete;
    DavSync& operator=(const DavSync&) = delete;

    // KIVEL's vdirs, and those of the other machine; each exists once
    // discover() has run.
    std::filesystem::path kivel_calendar() const { return dir_.path() / "kivel" / "calendar"; }
    std::filesystem::path kivel_contacts() const { return dir_.path() / "kivel" / "contacts"; }
    std::filesystem::path other_calendar() const { return dir_.path() / "other" / "calendar"; }
    std::filesystem::path other_contacts() const { return dir_.path() / "other" / "contacts"; }
    // The folder the vdirsyncer configuration, its status and its HOME are in.
    const std::filesystem::path& folder() const { return dir_.path(); }
    std::string url() const { return server_.url(); }
    pid_t server_pid() const { return server_.pid(); }

    // `vdirsyncer discover`, saying yes to every collection it offers to create.
    Captured discover() const;
    // vdirsyncer runs its pairs at the same time, so one sync may carry an
    // item only half way; these name the pairs in turn. carry_out: KIVEL's
    // vdirs to the server, then the server to the other machine's vdirs;
    // carry_in the other way. The first run that fails, else the last.
    Captured carry_out() const;
    Captured carry_in() const;

private:
    Captured vdirsyncer(std::vector<std::string> args, std::string_view input = {}) const;
    Captured sync_in_turn(const char* first, const char* second) const;
    TempDir dir_;
    Radicale server_;
};

}  // namespace e2e
