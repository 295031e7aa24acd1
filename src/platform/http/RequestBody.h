#pragma once

#include "platform/http/AsioDiagnostics.h"

#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zr::http {

// The bytes of all request bodies being read at one time, across connections: what a crowd of
// half-sent requests can make the server hold; the spools count their bytes the same way.
// Thread-safe.
class BodyBudget {
  public:
    explicit BodyBudget(std::size_t limit) : limit_(limit) {}
    // False, taking nothing, when bytes more would pass the limit.
    bool TryTake(std::size_t bytes);
    // Takes bytes even past the limit (what must be held all the same, and is counted).
    void Force(std::size_t bytes) { used_ += bytes; }
    void Give(std::size_t bytes);
    std::size_t Used() const { return used_.load(); }

  private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
};

// What one body has taken of the budget; given back when the body is handed on or dropped.
class BodyCharge {
  public:
    explicit BodyCharge(BodyBudget& budget) : budget_(budget) {}
    BodyCharge(const BodyCharge&) = delete;
    BodyCharge& operator=(const BodyCharge&) = delete;
    ~BodyCharge() { budget_.Give(taken_); }

    bool Take(std::size_t bytes);
    bool Exhausted() const { return exhausted_; }

  private:
    BodyBudget& budget_;
    std::size_t taken_ = 0;
    bool exhausted_ = false;
};

// A request body read into a string that grows with the bytes received, charged to a budget
// (a declared Content-Length reserves nothing). Without a charge it is only bounded by the
// parser's body limit.
struct BudgetedBody {
    struct value_type {
        std::string text;
        std::unique_ptr<BodyCharge> charge;
    };

    static std::uint64_t size(const value_type& body) { return body.text.size(); }

    class reader {
      public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

        void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& ec) { ec = {}; }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& ec) {
            const std::size_t bytes = boost::asio::buffer_size(buffers);
            if (body_.charge && !body_.charge->Take(bytes)) {
                // Told apart from a body over its own limit by the charge's Exhausted.
                ec = boost::beast::http::error::body_limit;
                return 0;
            }
            const std::size_t at = body_.text.size();
            body_.text.resize(at + bytes);
            boost::asio::buffer_copy(boost::asio::buffer(&body_.text[at], bytes), buffers);
            ec = {};
            return bytes;
        }

        void finish(boost::beast::error_code& ec) { ec = {}; }

      private:
        value_type& body_;
    };
};

}  // namespace zr::http
