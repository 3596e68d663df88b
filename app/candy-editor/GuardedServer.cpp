#include "GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

thread_local GuardedServer::Connection* t_current = nullptr;
thread_local bool t_closeAfter = false;  // the response just written said "Connection: close"

int msUntil(Clock::time_point t) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 200));
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int wait = msUntil(deadline);
        const int r = ::poll(&p, 1, wait);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
        if (wait == 0 || Clock::now() >= deadline) return false;
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int r = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (r != 0) return;
    char buf[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
        port = ntohs(a->sin6_port);
    }
    ip = buf;
}

// Reads must finish by the request's deadline, however the bytes are spread out; each write
// must make progress within its own time.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, std::chrono::milliseconds write) : fd_(fd), write_(write) {}
    void startRequest(std::chrono::milliseconds within) { deadline_ = Clock::now() + within; }

    bool is_readable() const override { return waitFor(fd_, POLLIN, deadline_); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + write_); }
    ssize_t read(char* ptr, size_t size) override {
        if (!waitFor(fd_, POLLIN, deadline_)) return -1;
        for (;;) {
            const ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!waitFor(fd_, POLLOUT, Clock::now() + write_)) return -1;
        for (;;) {
            const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    std::chrono::milliseconds write_;
    Clock::time_point deadline_ = Clock::now();
};

// One thread a connection: a slow connection holds its own thread, nobody else's. The
// connection cap (GuardedServer::admit) bounds how many there are.
class ThreadPerConnection : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override {
        auto st = state_;
        {
            std::lock_guard<std::mutex> lock(st->mu);
            ++st->running;
        }
        auto body = [st, fn = std::move(fn)] {
            fn();
            std::lock_guard<std::mutex> lock(st->mu);
            --st->running;
            st->idle.notify_all();
        };
        try {
            std::thread(body).detach();
        } catch (const std::system_error&) {
            body();  // no thread to be had: answered here, the next accept waits
        }
    }
    void shutdown() override {
        std::unique_lock<std::mutex> lock(state_->mu);
        state_->idle.wait(lock, [&] { return state_->running == 0; });
    }

private:
    struct State {
        std::mutex mu;
        std::condition_variable idle;
        int running = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

GuardedServer::GuardedServer(Limits limits) : limits_(limits) {
    new_task_queue = [] { return new ThreadPerConnection(); };
    // A response that closes the connection (an unread body follows it, say) ends it here too:
    // what follows on the socket is no request.
    set_logger([](const httplib::Request&, const httplib::Response& res) {
        t_closeAfter = res.get_header_value("Connection") == "close";
    });
}

void GuardedServer::answering() {
    if (t_current) t_current->answering = true;  // only its own thread writes it
}

size_t GuardedServer::openConnections() const {
    std::lock_guard<std::mutex> lock(mu_);
    return open_.size();
}

void GuardedServer::admit(Connection* c) {
    std::lock_guard<std::mutex> lock(mu_);
    open_.push_back(c);
    if (open_.size() <= limits_.maxConnections) return;
    // Over the cap: the connection that has waited longest without being answered goes (a slow
    // sender or an idle keep-alive). Its own thread sees the shut socket and closes it.
    Connection* oldest = nullptr;
    for (Connection* o : open_)
        if (o != c && !o->answering && (!oldest || o->since < oldest->since)) oldest = o;
    if (oldest) {
        ::shutdown(oldest->fd, SHUT_RDWR);
        oldest->since = Clock::now() + std::chrono::hours(1);  // not picked twice
    } else {
        ::shutdown(c->fd, SHUT_RDWR);  // every other one is being answered: this one waits its turn
    }
}

void GuardedServer::leave(Connection* c) {
    std::lock_guard<std::mutex> lock(mu_);
    open_.remove(c);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    Connection conn;
    conn.fd = sock;
    conn.since = Clock::now();
    admit(&conn);
    t_current = &conn;
    DeadlineStream strm(sock, limits_.write);
    bool ok = true;
    for (size_t served = 0; served < keep_alive_max_count_ && is_running(); ++served) {
        // Waits for the next request's first byte, a little at a time so that stop() is seen.
        const auto until = Clock::now() + limits_.keepAlive;
        bool ready = false;
        while (!ready && is_running() && Clock::now() < until)
            ready = waitFor(sock, POLLIN, std::min(until, Clock::now() + std::chrono::milliseconds(100)));
        if (!ready || !is_running()) break;
        strm.startRequest(limits_.request);
        bool closed = false;
        t_closeAfter = false;
        const bool last = served + 1 == keep_alive_max_count_;
        ok = process_request(strm, last, closed, nullptr);
        {
            std::lock_guard<std::mutex> lock(mu_);
            conn.answering = false;
            conn.since = Clock::now();
        }
        if (!ok || closed || t_closeAfter) break;
    }
    t_current = nullptr;
    leave(&conn);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
