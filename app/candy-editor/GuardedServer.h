#pragma once
// The HTTP library's server with its connection handling replaced, so that slow or idle
// clients cannot keep others from being answered: every connection has a thread of its own,
// a request (headers and body) must arrive within a deadline however slowly its bytes trickle
// in, a connection waits a few seconds at most for its next request, writes time out, and past
// a number of open connections the longest-waiting one that is not being answered is closed to
// make room.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>

class GuardedServer : public httplib::Server {
public:
    struct Limits {
        std::chrono::milliseconds request{10000};   // to send a whole request
        std::chrono::milliseconds keepAlive{5000};  // idle between two requests
        std::chrono::milliseconds write{10000};     // for one write to make progress
        size_t maxConnections = 48;                 // open at once before the idlest is closed
    };
    explicit GuardedServer(Limits limits);
    GuardedServer() : GuardedServer(Limits{}) {}

    // Called by the request's handler chain once a request has been read far enough to be
    // routed: its connection is being answered and is no longer a candidate for closing.
    static void answering();

    // Open connections now (for tests and the curious).
    size_t openConnections() const;

    struct Connection {
        int fd = -1;
        std::atomic<bool> answering{false};
        std::chrono::steady_clock::time_point since;  // under the server's lock
    };

private:
    bool process_and_close_socket(socket_t sock) override;
    void admit(Connection* c);
    void leave(Connection* c);

    Limits limits_;
    mutable std::mutex mu_;
    std::list<Connection*> open_;
};
