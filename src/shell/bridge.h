#pragma once
// The bridge between the page and the native side, apart from the web view:
//
// - page -> native: the page posts the JSON text of {id, cmd, args} (a large text argument
//   may follow it unescaped, see raw_message_mark); parse_page_message
//   reads it with the depth limit and the repeated-name check of json_reading.h, and every
//   message whose id can be recovered is answered, a broken one with "invalid message: ...";
// - native -> page: replies and channel messages go through one first-in-first-out queue
//   drained on the main thread (the shell also sends {kind: "closeRequest"} this way,
//   see close_handshake.h). Each message reaches the page as a string literal of its JSON
//   text that the page's bridge hands to JSON.parse (data, never script source).
//
// Plain C++: the web view is reached through the Deliver function.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command.h"

namespace velic::shell {

// Replies nested deeper than this are refused rather than serialised.
inline constexpr std::size_t reply_depth_limit = 512;

// A message that asks for a call.
struct PageCall {
    std::int64_t id = 0;
    std::string name;
    json args = json::object();
    std::vector<DuplicateField> duplicate_fields;  // pointers relative to args
};

// A message that cannot be a call: the id when it could be recovered, and the sentence.
struct MessageRefusal {
    std::optional<std::int64_t> id;
    std::string sentence;
};

// A message that starts with this mark carries one large string argument unescaped: the mark,
// the JSON text of {id, cmd, args, raw} on one line, a line break, then the text of the
// argument named in "raw" up to the end of the message. It saves escaping a large text for
// JSON on the page and unescaping it here.
inline constexpr std::string_view raw_message_mark = "\x1e";

// Reads one message from the page.
std::variant<PageCall, MessageRefusal> parse_page_message(std::string_view text);

// `text` as a single-quoted script string literal of printable ASCII alone: the quote and the
// backslash escaped, every other character outside printable ASCII (line terminators, U+2028
// and U+2029 among them) as \uXXXX escapes, a byte that is not well-formed UTF-8 as U+FFFD.
std::string script_string_literal(std::string_view text);

// The script that hands `messages` (each the JSON text of one message) to the page's
// bridge, in order, each as a string literal.
std::string page_delivery_script(const std::vector<std::string>& messages);

// "The reply could not be sent: nested more than 512 levels deep"
std::string undeliverable_reply_sentence();

class Bridge {
public:
    // Runs a task on the main thread after every task posted before it. Thread-safe.
    using PostToMain = std::function<void(std::function<void()>)>;
    // Evaluates a delivery script in the page. Main thread.
    using Deliver = std::function<void(const std::string& script)>;
    // Hands a call to the dispatcher. Main thread.
    using Route = std::function<void(Call)>;

    Bridge(PostToMain post_to_main, Deliver deliver);

    // Main thread: one message text from the page of `window`.
    void receive(std::string_view text, const CallingWindow& window, const Route& route);

    // Thread-safe: queues one message for the page; messages reach it in the order queued.
    void post_to_page(const json& message);
    // A message already written as JSON text.
    void post_text_to_page(std::string text);

private:
    void flush();

    PostToMain m_post_to_main;
    Deliver m_deliver;
    std::mutex m_mutex;
    std::vector<std::string> m_outbound;
    bool m_flush_scheduled = false;
};

}  // namespace velic::shell
