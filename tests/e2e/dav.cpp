/*
 * Runs a calendar and contacts server as a child process and drives a command-line sync client
 * against it, with their files under one temporary folder. The server is started on a port found
 * free a moment before, probed over HTTP until it answers, and later stopped as a whole process
 * group. The client's configuration can be written only after that, because it contains the
 * server's URL and so its port. Each client run is a separate captured process that reads this
 * configuration, so discovery must come before the first sync.
 */
#include "dav.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Debian's own programs, run by its own Python whatever python3 PATH finds.
constexpr const char* RADICALE = "/usr/bin/radicale";
constexpr const char* VDIRSYNCER = "/usr/bin/vdirsyncer";

bool executable(const char* path) { return access(path, X_OK) == 0; }

// A port nobody listens on now; the server may still lose it to another
// program before it binds, which start() notices.
int free_port() {
    // Binding with port 0 makes the kernel choose a free port, and getsockname reads back which
    // one. The socket is closed again before the server starts. A result of 0 means failure, which
    // start() rejects, using up one attempt.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// The server on the port gives an HTTP answer to a plain request.
bool answers(int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = false;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request = "OPTIONS / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (write(s, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            // Waits at most two seconds, so a listener that accepts but stays silent cannot block
            // the loop in start(). Fewer than five bytes in the first read count as no answer, and
            // start() simply asks again.
            pollfd p{s, POLLIN, 0};
            char buf[5] = {};
            ok = poll(&p, 1, 2000) == 1 && read(s, buf, sizeof buf) == 5 && std::string_view(buf, 5) == "HTTP/";
        }
    }
    close(s);
    return ok;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::string dav_tools_missing() {
    for (const char* tool : {RADICALE, VDIRSYNCER})
        if (!executable(tool))
            return std::string(tool) + " is not installed (scripts/install-deps.sh --tests installs it)";
    return {};
}

// If this throws, the destructor does not run. That leaves no process behind, because start() has
// already reaped its child whenever it returns false.
Radicale::Radicale(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_ / "collections");
    fs::create_directories(folder_ / "home");
    // A port taken between free_port() and the server's bind: another one.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (start(free_port())) return;
    throw std::runtime_error("radicale does not answer on 127.0.0.1:\n" + read_all(folder_ / "log"));
}

Radicale::~Radicale() { stop(); }

std::string Radicale::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

bool Radicale::start(int port) {
    if (port <= 0) return false;
    port_ = port;
    // Everything the child needs is made before fork.
    std::vector<std::string> args = {RADICALE,
                                     "--config",
                                     "",  // no configuration file of the system's or the user's
                                     "--hosts",
                                     "127.0.0.1:" + std::to_string(port),
                                     "--storage-filesystem-folder",
                                     (folder_ / "collections").string(),
                                     "--auth-type",
                                     "none",
                                     "--rights-type",
                                     "owner_only",
                                     "--logging-level",
                                     "warning"};
    std::vector<std::string> env = {"HOME=" + (folder_ / "home").string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                    "PYTHONDONTWRITEBYTECODE=1"};
    // These pointers point into the strings of args and env, so neither vector may change before
    // execve. Both arrays must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = (folder_ / "log").string();
    // Taken before fork so that the child can compare it with getppid().
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child leads its own process group, whose id equals its pid. This is what lets stop()
        // signal the server and its descendants through -pid_.
        setpgid(0, 0);
        // Killed with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took effect, no death signal would ever come; a changed
        // parent id reveals that case.
        if (getppid() != parent) _exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        // Appending keeps the output of earlier attempts, so the constructor's error shows all of
        // them.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test program.
        _exit(127);
    }
    pid_ = pid;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it ended: the port was taken, or worse
            // The child is already reaped and its pid may be reused, so stop() must not signal it.
            pid_ = -1;
            return false;
        }
        if (answers(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return false;
}

// Asks with SIGTERM, polls about five seconds (100 times 50 ms), then kills the group. Calling it
// again does nothing, since pid_ is -1 once the child is reaped.
void Radicale::stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        // An error other than EINTR means there is no such child left to wait for, so it counts as
        // ended.
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            kill(-pid_, SIGKILL);  // anything it left in its group
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// dir_ is declared before server_, so the folder exists when the server starts and outlives it on
// destruction.
DavSync::DavSync() : server_(dir_.path() / "server") {
    fs::create_directories(dir_.path() / "status");
    fs::create_directories(dir_.path() / "home");
    std::ostringstream c;
    c << "[general]\nstatus_path = \"" << (dir_.path() / "status").string() << "/\"\n";
    // One pair per side and kind; both sides of a kind meet in the same
    // server collection, as two machines of one user do.
    struct Kind {
        const char* collection;
        const char* dav;
        const char* ext;
    };
    for (const Kind& k : {Kind{"calendar", "caldav", ".ics"}, Kind{"contacts", "carddav", ".vcf"}})
        for (const char* side : {"kivel", "other"}) {
            // For "kivel" and "calendar" the pair is kivel_calendar, joining kivel_calendar_local
            // to kivel_calendar_server. The local path is the side's folder, and the collection
            // name adds the last part, giving kivel/calendar as kivel_calendar() returns it. The
            // user name is the same on both sides, since owner_only rights give each user only
            // their own collections.
            const std::string pair = std::string(side) + "_" + k.collection;
            c << "\n[pair " << pair << "]\na = \"" << pair << "_local\"\nb = \"" << pair
              << "_server\"\ncollections = [\"" << k.collection << "\"]\n"
              << "\n[storage " << pair << "_local]\ntype = \"filesystem\"\npath = \"" << (dir_.path() / side).string()
              << "/\"\nfileext = \"" << k.ext << "\"\n"
              << "\n[storage " << pair << "_server]\ntype = \"" << k.dav << "\"\nurl = \"" << server_.url()
              << "\"\nusername = \"kivel\"\npassword = \"kivel\"\n";
        }
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // client run.
    std::ofstream(dir_.path() / "config") << c.str();
}

Captured DavSync::vdirsyncer(std::vector<std::string> args, std::string_view input) const {
    Options o;
    // A hung sync ends as a failure of its test, not of the whole run.
    o.argv = {"/usr/bin/timeout", "120", VDIRSYNCER, "--config", (dir_.path() / "config").string()};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.cwd = dir_.path();
    const fs::path home = dir_.path() / "home";
    // The XDG folders are named as well as HOME, so that the client's data stays inside the
    // temporary folder.
    o.env = {{"HOME", home.string()},
             {"LANG", "C.UTF-8"},
             {"LC_ALL", "C.UTF-8"},
             {"XDG_CONFIG_HOME", (home / ".config").string()},
             {"XDG_DATA_HOME", (home / ".local" / "share").string()},
             {"XDG_STATE_HOME", (home / ".local" / "state").string()},
             {"XDG_CACHE_HOME", (home / ".cache").string()}};
    return run_captured(o, input);
}

Captured DavSync::discover() const {
    std::string yes;
    // Four pairs with two storages each could ask at most eight times; sixteen answers leave room
    // to spare.
    for (int i = 0; i < 16; ++i) yes += "y\n";
    return vdirsyncer({"discover"}, yes);
}

Captured DavSync::sync_in_turn(const char* first, const char* second) const {
    const auto pairs = [](const char* side) {
        return std::vector<std::string>{"sync", std::string(side) + "_calendar", std::string(side) + "_contacts"};
    };
    Captured r = vdirsyncer(pairs(first));
    // The second side is not synced after a failure, so the caller sees the output of the run that
    // failed.
    if (r.code != 0) return r;
    return vdirsyncer(pairs(second));
}

Captured DavSync::carry_out() const { return sync_in_turn("kivel", "other"); }

Captured DavSync::carry_in() const { return sync_in_turn("other", "kivel"); }

}  // namespace e2e
