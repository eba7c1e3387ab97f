/*
 * Stands between X clients and a real X server on a Unix socket of its own, and cuts unwanted
 * visuals out of the connection set-up reply. The constructor claims a display number and starts a
 * thread for Serve, which gives each accepted client a thread in Relay. Relay does the set-up in
 * step, the request first and then the reply through KeepVisuals; after that Pass moves data both
 * ways unread. The polling loops wake at least every 50 ms to look at stopping_, so that the
 * destructor can join the threads before it removes the socket and lock files.
 */
#include "VisualFilter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

std::string SocketPath(int number) {
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

std::string LockPath(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

bool ReadAll(int fd, char* data, size_t n) {
    while (n > 0) {
        const ssize_t got = read(fd, data, n);
        if (got <= 0) return false;
        data += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// MSG_NOSIGNAL turns a write to a closed peer into a false result; without it SIGPIPE would end
// the whole test process.
bool WriteAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t put = send(fd, data, n, MSG_NOSIGNAL);
        if (put <= 0) return false;
        data += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Rounds up to the X protocol's 4-byte unit: 0 stays 0, 5 becomes 8, 18 becomes 20.
size_t Pad4(size_t n) {
    return (n + 3) & ~size_t{3};
}

// Little-endian fields: the set-up is in the client's byte order, and the
// rewrite is done only for clients that chose LSB first.
unsigned Get16(const std::string& b, size_t at) {
    // Without the casts a byte of 0x80 or more could be sign-extended and spoil the upper bits.
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t Get32(const std::string& b, size_t at) {
    return Get16(b, at) | static_cast<uint32_t>(Get16(b, at + 2)) << 16;
}
void Put16(std::string& b, size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// The set-up reply's body (after its 8-byte header) with the visuals of
// other classes left out of every depth of every screen.
std::string KeepVisuals(const std::string& body, const std::vector<int>& keep) {
    const size_t vendorLength = Get16(body, 16);
    const int screens = static_cast<unsigned char>(body[20]);
    const int formats = static_cast<unsigned char>(body[21]);
    // The first screen follows 32 fixed bytes, the padded vendor string and 8 bytes per format: a
    // 20-byte vendor and 7 formats put it at 32 + 20 + 56 = 108.
    size_t at = 32 + Pad4(vendorLength) + 8 * static_cast<size_t>(formats);
    std::string out = body.substr(0, at);
    for (int s = 0; s < screens; ++s) {
        const uint32_t rootVisual = Get32(body, at + 32);
        const int depths = static_cast<unsigned char>(body[at + 39]);
        out += body.substr(at, 40);
        at += 40;
        for (int d = 0; d < depths; ++d) {
            const unsigned visuals = Get16(body, at + 2);
            std::string kept;
            for (unsigned v = 0; v < visuals; ++v) {
                const size_t visual = at + 8 + 24 * static_cast<size_t>(v);
                const int visualClass = static_cast<unsigned char>(body[visual + 4]);
                // The screen record copied above still names the root visual, so that entry stays
                // whatever its class.
                if (Get32(body, visual) == rootVisual ||
                    std::find(keep.begin(), keep.end(), visualClass) != keep.end())
                    kept += body.substr(visual, 24);
            }
            std::string header = body.substr(at, 8);
            // A depth left without visuals stays in the list with a count of 0, so the screen's
            // number of depths remains right.
            Put16(header, 2, static_cast<unsigned>(kept.size() / 24));
            out += header + kept;
            // Steps by the original count, because at walks the unfiltered body.
            at += 8 + 24 * static_cast<size_t>(visuals);
        }
    }
    return out;
}

// Passes what one side sends to the other, descriptors (MIT-SHM's memory)
// included. False once either side has closed.
bool Pass(int from, int to) {
    char data[65536];
    char control[CMSG_SPACE(16 * sizeof(int))];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(from, &message, MSG_CMSG_CLOEXEC);
    if (got <= 0) return false;
    // The same message is sent on: io shrinks to the bytes that came, and recvmsg has already set
    // msg_controllen to what it received.
    io.iov_len = static_cast<size_t>(got);
    if (message.msg_controllen == 0) message.msg_control = nullptr;
    const bool sent = sendmsg(to, &message, MSG_NOSIGNAL) == got;
    // recvmsg made these descriptors this process's own and sendmsg gives the receiver duplicates,
    // so they are closed here whether or not the send worked.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t fds = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < fds; ++i) close(reinterpret_cast<int*>(CMSG_DATA(c))[i]);
    }
    return sent;
}

}  // namespace

VisualFilter::VisualFilter(const std::string& display, std::vector<int> keep)
    : target_(display), keep_(std::move(keep)) {
    // A display number no server holds: its lock file is ours, so an X
    // server started later does not take it either.
    for (int n = 400; n < 1000 && number_ < 0; ++n) {
        // O_EXCL makes the claim atomic: if the lock file exists, open fails and the next number
        // is tried.
        const int lock = open(LockPath(n).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (lock < 0) continue;
        char pid[16];
        // Ten columns and a newline, the form of an X server's lock: pid 1234 gives six spaces,
        // four digits and the newline, 11 bytes.
        std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
        if (write(lock, pid, 11) != 11) {
            // An empty lock would still keep the number.
        }
        close(lock);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, SocketPath(n).c_str(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 8) == 0) {
            number_ = n;
        } else {
            close(listener_);
            listener_ = -1;
            unlink(LockPath(n).c_str());
        }
    }
    if (number_ < 0) throw std::runtime_error("no free display number for the visual filter");
    name_ = ":" + std::to_string(number_);
    server_ = std::thread([this] { Serve(); });
}

VisualFilter::~VisualFilter() {
    // The join comes before the close, since Serve still polls listener_ until it sees the flag.
    // The lock goes last, so the number is not free while its socket file exists.
    stopping_ = true;
    server_.join();
    close(listener_);
    unlink(SocketPath(number_).c_str());
    unlink(LockPath(number_).c_str());
}

void VisualFilter::Serve() {
    std::vector<std::thread> relays;
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) relays.emplace_back([this, client] { Relay(client); });
    }
    // The relays use this object's members; joining them here lets the destructor's one join cover
    // them too.
    for (std::thread& relay : relays) relay.join();
}

void VisualFilter::Relay(int client) {
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketPath(std::stoi(target_.substr(1))).c_str(),
                 sizeof address.sun_path - 1);
    // A failure from here on only clears open, so that every path reaches the two close calls at
    // the end.
    bool open = connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;

    // The client's set-up request, passed on as it is.
    std::string request(12, '\0');
    open = open && ReadAll(client, request.data(), 12);
    if (open) {
        const bool lsb = request[0] == 'l';
        auto field = [&](size_t at) {
            const auto lo = static_cast<unsigned char>(request[at + (lsb ? 0 : 1)]);
            const auto hi = static_cast<unsigned char>(request[at + (lsb ? 1 : 0)]);
            return static_cast<size_t>(lo | hi << 8);
        };
        // Bytes 6 and 8 hold the lengths of the authorization name and data, each padded: 18 and
        // 16 make 20 + 16 = 36 more bytes.
        std::string rest(Pad4(field(6)) + Pad4(field(8)), '\0');
        open = ReadAll(client, rest.data(), rest.size()) && WriteAll(server, request.data(), 12) &&
               WriteAll(server, rest.data(), rest.size());
        // The server's answer, with the visuals filtered when it accepted.
        std::string header(8, '\0');
        open = open && ReadAll(server, header.data(), 8);
        if (open) {
            const size_t length = lsb ? Get16(header, 6) * size_t{4}
                                      : (static_cast<unsigned char>(header[6]) << 8 |
                                         static_cast<unsigned char>(header[7])) *
                                            size_t{4};
            std::string body(length, '\0');
            open = ReadAll(server, body.data(), length);
            // 1 means accepted; other answers have a body of another layout, which KeepVisuals
            // could not parse.
            if (open && lsb && header[0] == 1) {
                body = KeepVisuals(body, keep_);
                // The length counts 4-byte units, so each 24-byte visual left out lowers it by 6.
                Put16(header, 6, static_cast<unsigned>(body.size() / 4));
            }
            open = open && WriteAll(client, header.data(), 8) &&
                   WriteAll(client, body.data(), body.size());
        }
    }
    while (open && !stopping_) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(p, 2, 50) <= 0) continue;
        // A hang-up sets revents too; Pass then reads end of file and ends the loop.
        if (p[0].revents != 0) open = Pass(client, server);
        if (open && p[1].revents != 0) open = Pass(server, client);
    }
    close(server);
    close(client);
}

}  // namespace e2e
