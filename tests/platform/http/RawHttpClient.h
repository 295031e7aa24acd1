#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace zr::test {

// One answer as it came off the wire.
struct RawResponse {
    int status = 0;
    std::string head;  // status line and header lines
    std::string body;
    // False when the connection ended before the body did (a chunked body without its last
    // chunk, a shorter body than its Content-Length).
    bool complete = true;

    // The value of a header (name compared without regard to case); empty when absent.
    std::string Header(std::string_view name) const {
        std::size_t start = head.find("\r\n");
        while (start != std::string::npos && start + 2 < head.size()) {
            start += 2;
            const std::size_t end = head.find("\r\n", start);
            const std::string line = head.substr(start, end - start);
            const std::size_t colon = line.find(':');
            if (colon == name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
                const std::size_t value = line.find_first_not_of(' ', colon + 1);
                return value == std::string::npos ? std::string{} : line.substr(value);
            }
            start = end;
        }
        return {};
    }
};

// A blocking loopback client that sends exactly the bytes it is given, so that tests can send
// what no well-behaved client would. Every wait is bounded so a faulty server fails the test
// instead of hanging it.
class RawHttpClient {
  public:
    static constexpr std::chrono::milliseconds kWait{5000};

    // source: the loopback address to connect from ("127.0.0.2"); receiveBuffer: the socket's
    // receive buffer in bytes, 0 for the system's.
    explicit RawHttpClient(unsigned short port, const char* source = nullptr, int receiveBuffer = 0)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ < 0) {
            throw std::runtime_error("socket failed");
        }
        if (receiveBuffer > 0) {
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        if (source != nullptr) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            if (::inet_pton(AF_INET, source, &local.sin_addr) != 1 ||
                ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                ::close(fd_);
                throw std::runtime_error(std::string("cannot connect from ") + source);
            }
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const std::string why = std::strerror(errno);
            ::close(fd_);
            throw std::runtime_error("connect failed: " + why);
        }
    }
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;
    ~RawHttpClient() { ::close(fd_); }

    // False when the peer has already closed or reset the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    void ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }

    // Reads one response, its body by Content-Length, chunks, or up to the close. Throws when no
    // header arrives in time; a body cut short comes back with complete false.
    RawResponse Read(bool head = false) {
        std::size_t end;
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) {
                throw std::runtime_error("connection ended before a response header: [" + pending_ +
                                         "]");
            }
        }
        RawResponse response;
        response.head = pending_.substr(0, end + 2);
        pending_.erase(0, end + 4);
        if (response.head.size() > 12) {
            response.status = std::stoi(response.head.substr(9, 3));
        }
        const std::string length = response.Header("Content-Length");
        if (head || response.status / 100 == 1) {
            return response;
        }
        if (response.Header("Transfer-Encoding") == "chunked") {
            response.complete = ReadChunks(response.body);
        } else if (!length.empty()) {
            const std::size_t wanted = std::stoul(length);
            while (pending_.size() < wanted) {
                if (!Fill()) {
                    response.complete = false;
                    response.body = std::move(pending_);
                    pending_.clear();
                    return response;
                }
            }
            response.body = pending_.substr(0, wanted);
            pending_.erase(0, wanted);
        } else {
            while (Fill()) {
            }
            response.body = std::move(pending_);
            pending_.clear();
        }
        return response;
    }

    // Every byte up to the close, as it came off the wire; throws when the close does not come.
    std::string ReadRaw() {
        while (Fill()) {
        }
        if (!closed_) throw std::runtime_error("the connection stayed open");
        return std::exchange(pending_, std::string());
    }

    // At most most bytes of what arrives next, without looking at them; 0 at the close or when
    // nothing came within the wait.
    std::size_t Receive(std::size_t most) {
        pollfd poll{fd_, POLLIN, 0};
        if (::poll(&poll, 1, static_cast<int>(kWait.count())) <= 0) return 0;
        std::string chunk(most, '\0');
        const ssize_t got = ::recv(fd_, chunk.data(), chunk.size(), 0);
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

    // True when the server closes the connection (EOF or reset) within the wait, after any
    // bytes still on their way.
    bool WaitForClose() {
        while (Fill()) {
        }
        return closed_;
    }

  private:
    // Decodes a chunked body into body; false when the connection ended before the last chunk.
    bool ReadChunks(std::string& body) {
        for (;;) {
            std::size_t line;
            while ((line = pending_.find("\r\n")) == std::string::npos) {
                if (!Fill()) return false;
            }
            const std::size_t size = std::stoul(pending_.substr(0, line), nullptr, 16);
            while (pending_.size() < line + 2 + size + 2) {
                if (!Fill()) return false;
            }
            if (size == 0) {
                pending_.erase(0, line + 4);
                return true;
            }
            body += pending_.substr(line + 2, size);
            pending_.erase(0, line + 2 + size + 2);
        }
    }

    // Appends what arrives; false at EOF, reset, or when the wait passes (closed_ tells which).
    bool Fill() {
        pollfd poll{fd_, POLLIN, 0};
        const int ready = ::poll(&poll, 1, static_cast<int>(kWait.count()));
        if (ready <= 0) {
            closed_ = false;
            return false;
        }
        char chunk[4096];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int fd_;
    std::string pending_;
    bool closed_ = false;
};

}  // namespace zr::test
