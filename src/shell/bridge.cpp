/*
 * Carries calls from the page to a router, and replies and progress messages back. receive()
 * parses the text, wraps the call's id in a shared CallState and hands the router a Call whose
 * callbacks lead back to it. Everything for the page is serialized and queued by
 * post_text_to_page, and flush() later delivers the queue as one script, in order. A channel or
 * call holds its own lock while it posts, which fixes the order of its messages. These objects
 * keep a raw Bridge pointer, so the bridge must outlive them.
 */
#include "shell/bridge.h"

#include <iostream>
#include <utility>

namespace velic::shell {

namespace {

// Writes compact JSON. Invalid UTF-8 in a string is replaced, where the default handler would
// throw.
std::string serialize(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string invalid_message_sentence(std::string_view reason) { return "invalid message: " + std::string(reason); }

// One page call in flight: its id and the channels it carries.
class CallState;

// One numbered stream of messages to the page. The mutex guards the index and the ended flag, and
// is held while posting, so messages enter the queue in index order even when several threads
// send.
class BridgeChannel final : public ProgressChannel {
public:
    BridgeChannel(Bridge* bridge, std::int64_t id) : m_bridge(bridge), m_id(id) {}
    void send(const json& message) override;
    // Ends the channel; later sends are dropped. Queues channelEnd.
    void end();

private:
    Bridge* m_bridge;
    std::int64_t m_id;
    std::mutex m_mutex;
    // The index of the next message and also the number queued so far: after messages 0, 1 and 2,
    // channelEnd reports a count of 3.
    std::int64_t m_next_index = 0;
    bool m_ended = false;
};

// Shared by the respond and channel_for callbacks of one call, and so alive as long as either is
// held. It lets a single reply through and ends the call's channels with it.
class CallState {
public:
    CallState(Bridge* bridge, std::int64_t id) : m_bridge(bridge), m_id(id) {}
    void settle(CommandReply reply);
    std::shared_ptr<ProgressChannel> channel_for(const json& value);

private:
    Bridge* m_bridge;
    std::int64_t m_id;
    std::mutex m_mutex;
    bool m_settled = false;
    std::vector<std::shared_ptr<BridgeChannel>> m_channels;
};

void BridgeChannel::send(const json& message) {
    std::lock_guard guard(m_mutex);
    if (m_ended) return;
    // Checked before an index is taken, so a dropped message leaves no gap in the numbering.
    if (json_deeper_than(message, reply_depth_limit)) {
        std::cerr << "A channel message was not sent: " << too_deep_reason(reply_depth_limit) << std::endl;
        return;
    }
    const std::int64_t index = m_next_index++;
    m_bridge->post_to_page(json{{"kind", "channel"}, {"channel", m_id}, {"index", index}, {"message", message}});
}

void BridgeChannel::end() {
    std::lock_guard guard(m_mutex);
    if (m_ended) return;
    m_ended = true;
    m_bridge->post_to_page(json{{"kind", "channelEnd"}, {"channel", m_id}, {"count", m_next_index}});
}

// Only the first reply counts; later ones return without effect. Locks are taken in the order
// call, channel, bridge, and new code must not take them the other way round.
void CallState::settle(CommandReply reply) {
    std::lock_guard guard(m_mutex);
    if (m_settled) return;
    m_settled = true;
    // Every message of the call's channels is queued before the reply.
    for (const auto& channel : m_channels) channel->end();
    // A value nested too deeply is turned into a failure, so the page still gets an answer for
    // this id. This must come before the message is built, because "ok" is copied from the reply.
    if (reply.ok && !reply.value_text && json_deeper_than(reply.value, reply_depth_limit)) {
        reply = CommandReply::failure(undeliverable_reply_sentence());
    }
    json message{{"kind", "reply"}, {"id", m_id}, {"ok", reply.ok}};
    if (reply.ok && reply.value_text) {
        // The command wrote its result itself: splice the text in as the value.
        std::string text = serialize(message);
        // Removes the closing brace so that one more member can follow: with the value text [1,2]
        // the object ends in ,"value":[1,2]}. The text is not parsed here, so it must already be
        // one complete JSON value.
        text.pop_back();
        text += ",\"value\":" + *reply.value_text + "}";
        m_bridge->post_text_to_page(std::move(text));
        return;
    }
    if (reply.ok) {
        message["value"] = std::move(reply.value);
    } else {
        message["error"] = std::move(reply.error);
    }
    m_bridge->post_to_page(message);
}

// Turns an argument such as {"__velicChannel": 5} into a channel with id 5, and returns null for
// other values. Each call makes a new channel numbered from 0, so ask once per argument.
std::shared_ptr<ProgressChannel> CallState::channel_for(const json& value) {
    if (!value.is_object() || !value.contains("__velicChannel") || !value.at("__velicChannel").is_number_integer()) {
        return nullptr;
    }
    auto channel = std::make_shared<BridgeChannel>(m_bridge, value.at("__velicChannel").get<std::int64_t>());
    std::lock_guard guard(m_mutex);
    // Remembered so that settle() can end it ahead of the reply.
    m_channels.push_back(channel);
    return channel;
}

// Gives nullopt for a missing id, an id that is not an integer, or a message that is not an
// object; a refusal without an id cannot be answered.
std::optional<std::int64_t> id_of(const json& message) {
    if (!message.is_object()) return std::nullopt;
    const auto id = message.find("id");
    if (id == message.end() || !id->is_number_integer()) return std::nullopt;
    return id->get<std::int64_t>();
}

}  // namespace

std::string undeliverable_reply_sentence() {
    return "The reply could not be sent: " + too_deep_reason(reply_depth_limit);
}

namespace {

// Declared ahead for read_call; the definition stands further down with the other UTF-8 helpers.
bool is_utf8(std::string_view text);

// The call in `text`, the JSON text of {id, cmd, args}; with `tail`, the text also names in
// "raw" the argument the tail holds.
std::variant<PageCall, MessageRefusal> read_call(std::string_view text, std::optional<std::string_view> tail) {
    // The message object and the argument object hold the arguments: each argument's value
    // may nest json_depth_limit levels.
    JsonParse parse = parse_json_limited(text, json_depth_limit + 2);
    const json& message = parse.value;
    // The id and command are looked up before the error is examined, so a refusal can name them if
    // the parsed value holds them.
    const std::optional<std::int64_t> id = id_of(message);
    const auto command = message.is_object() ? message.find("cmd") : message.end();
    const bool named = message.is_object() && command != message.end() && command->is_string();
    if (parse.error) {
        const JsonParseError& error = *parse.error;
        // When the nesting is inside one argument, path[1] is that argument's name, and the
        // refusal can point to it and to the command.
        if (error.kind == JsonParseError::Kind::too_deep && named && error.path.size() >= 2 && error.path[0] == "args") {
            return MessageRefusal{id, invalid_args_sentence(error.path[1], command->get<std::string>(),
                                                            too_deep_reason(json_depth_limit))};
        }
        const std::string reason =
            error.kind == JsonParseError::Kind::too_deep ? too_deep_reason(json_depth_limit) : error.reason;
        return MessageRefusal{id, invalid_message_sentence(reason)};
    }
    if (!message.is_object()) return MessageRefusal{std::nullopt, invalid_message_sentence(mismatch_reason(message, "a map"))};
    if (!id) {
        const auto found = message.find("id");
        return MessageRefusal{std::nullopt, invalid_message_sentence(found == message.end()
                                                                          ? missing_field_reason("id")
                                                                          : mismatch_reason(*found, "an integer"))};
    }
    PageCall call;
    call.id = *id;
    for (const DuplicateField& duplicate : parse.duplicates) {
        // An empty pointer means the message object itself. A field repeated there is refused,
        // while one inside args is only recorded for the call.
        if (duplicate.object_pointer.empty()) {
            return MessageRefusal{id, invalid_message_sentence(duplicate_field_reason(duplicate.key))};
        }
        if (duplicate.object_pointer == "/args" || duplicate.object_pointer.starts_with("/args/")) {
            // Drops the five characters of "/args", which makes the pointer relative to the
            // arguments: "/args/filter" becomes "/filter", and "/args" becomes empty.
            call.duplicate_fields.push_back({duplicate.object_pointer.substr(5), duplicate.key});
        }
    }
    if (command == message.end()) return MessageRefusal{id, invalid_message_sentence(missing_field_reason("cmd"))};
    if (!named) return MessageRefusal{id, invalid_message_sentence(mismatch_reason(*command, "a string"))};
    call.name = command->get<std::string>();
    auto args = parse.value.find("args");
    // A null args counts as absent and leaves the default in place. The value is moved out, so
    // parse.value must not be asked for its arguments afterwards.
    if (args != parse.value.end() && !args->is_null()) call.args = std::move(*args);
    if (!tail) return call;
    const auto raw = parse.value.find("raw");
    if (raw == parse.value.end()) return MessageRefusal{id, invalid_message_sentence(missing_field_reason("raw"))};
    if (!raw->is_string()) return MessageRefusal{id, invalid_message_sentence(mismatch_reason(*raw, "a string"))};
    if (!call.args.is_object()) return MessageRefusal{id, invalid_message_sentence(mismatch_reason(call.args, "a map"))};
    // The JSON parser has not seen the tail, so its encoding is checked by hand.
    if (!is_utf8(*tail)) return MessageRefusal{id, invalid_message_sentence("the raw argument is not valid UTF-8")};
    const std::string& name = raw->get_ref<const std::string&>();
    // Given twice, the later one counts, as with a member named twice in the JSON text.
    if (call.args.contains(name)) call.duplicate_fields.push_back({"", name});
    // Comes after the contains() test, which would otherwise find the name just inserted. The tail
    // is stored as a plain string and is not parsed as JSON.
    call.args[name] = std::string(*tail);
    return call;
}

}  // namespace

// Marked text is a line of JSON, a newline and the raw argument. With "raw" set to "text" and the
// tail "a\nb", args.text becomes "a\nb", since only the first newline splits.
std::variant<PageCall, MessageRefusal> parse_page_message(std::string_view text) {
    if (!text.starts_with(raw_message_mark)) return read_call(text, std::nullopt);
    text.remove_prefix(raw_message_mark.size());
    const std::size_t end = text.find('\n');
    // Passes an empty tail and not nullopt: the message is still a marked one, so "raw" is
    // required and its argument is the empty string.
    if (end == std::string_view::npos) return read_call(text, std::string_view());
    return read_call(text.substr(0, end), text.substr(end + 1));
}

namespace {

// The code point of the well-formed UTF-8 sequence at `at` and its length; none for a byte
// that starts no such sequence (a stray continuation, a cut or overlong sequence, a surrogate,
// beyond U+10FFFF).
std::optional<std::pair<char32_t, std::size_t>> utf8_sequence(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong forms, and bytes above F4 only points beyond U+10FFFF,
    // so these ranges leave them out.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // `at` must be inside the text, or this subtraction would wrap.
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t index = at + 1; index < at + length; ++index) {
        if ((byte(index) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        point = (point << 6) | (byte(index) & 0x3F);
    }
    // Catches what the lead byte alone does not show: E0 80 80 is overlong, ED A0 80 is a
    // surrogate, F4 90 80 80 is too large.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    return std::pair{point, length};
}

bool is_utf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else if (const auto sequence = utf8_sequence(text, at)) {
            at += sequence->second;
        } else {
            return false;
        }
    }
    return true;
}

// Writes four hex digits, so the unit must fit in 16 bits; larger points have to be split into
// surrogates first.
void append_unicode_escape(std::string& out, char32_t unit) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

}  // namespace

std::string script_string_literal(std::string_view text) {
    std::string literal;
    literal.reserve(text.size() + text.size() / 16 + 2);
    literal += '\'';
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            if (byte == '\'' || byte == '\\') literal += '\\';
            literal += static_cast<char>(byte);
            ++at;
        } else if (byte < 0x80) {
            append_unicode_escape(literal, byte);
            ++at;
        } else if (const auto sequence = utf8_sequence(text, at)) {
            const auto [point, length] = *sequence;
            if (point < 0x10000) {
                append_unicode_escape(literal, point);
            } else {
                // JavaScript strings use UTF-16, so a larger point becomes a pair: U+1F600 less
                // 0x10000 is 0xF600, which gives d83d and de00.
                append_unicode_escape(literal, 0xD800 + ((point - 0x10000) >> 10));
                append_unicode_escape(literal, 0xDC00 + ((point - 0x10000) & 0x3FF));
            }
            at += length;
        } else {
            // A bad byte becomes one replacement character and only that byte is skipped, so valid
            // text after it is still read.
            append_unicode_escape(literal, 0xFFFD);
            ++at;
        }
    }
    literal += '\'';
    return literal;
}

std::string page_delivery_script(const std::vector<std::string>& messages) {
    // The braces make `b` local to this script, so running the next one does not redeclare it. If
    // the page has no bridge object, the messages are dropped.
    std::string script = "{const b=window.__velicBridge;if(b){";
    for (const auto& message : messages) {
        // A single-quoted string literal: the JSON text's many double quotes go in as they are,
        // so the literal is hardly longer than the text and the page reads it without escapes.
        script += "b.receive(" + script_string_literal(message) + ");";
    }
    script += "}}";
    return script;
}

Bridge::Bridge(PostToMain post_to_main, Deliver deliver)
    : m_post_to_main(std::move(post_to_main)), m_deliver(std::move(deliver)) {}

void Bridge::receive(std::string_view text, const CallingWindow& window, const Route& route) {
    auto parsed = parse_page_message(text);
    if (auto* refusal = std::get_if<MessageRefusal>(&parsed)) {
        // A short-lived CallState sends the refusal as an ordinary failed reply. Without an id
        // there is nothing to reply to, and the message is dropped.
        if (refusal->id) CallState(this, *refusal->id).settle(CommandReply::failure(refusal->sentence));
        return;
    }
    PageCall& page_call = std::get<PageCall>(parsed);
    auto state = std::make_shared<CallState>(this, page_call.id);
    Call call;
    call.name = std::move(page_call.name);
    call.args = std::move(page_call.args);
    call.duplicate_fields = std::move(page_call.duplicate_fields);
    call.window = window;
    // Both callbacks share the state, so the router may keep the call and answer after receive()
    // has returned.
    call.respond = [state](CommandReply reply) { state->settle(std::move(reply)); };
    call.channel_for = [state](const json& value) { return state->channel_for(value); };
    route(std::move(call));
}

void Bridge::post_to_page(const json& message) { post_text_to_page(serialize(message)); }

void Bridge::post_text_to_page(std::string text) {
    std::lock_guard guard(m_mutex);
    m_outbound.push_back(std::move(text));
    // Only the first message since the last flush schedules a task; later ones join the same
    // batch. The task must be queued and not run in place, because flush() takes the mutex held
    // here.
    if (!m_flush_scheduled) {
        m_flush_scheduled = true;
        m_post_to_main([this] { flush(); });
    }
}

void Bridge::flush() {
    std::vector<std::string> batch;
    {
        std::lock_guard guard(m_mutex);
        batch.swap(m_outbound);
        // Cleared under the same lock as the swap, so a message added right after it schedules a
        // new flush and is not left waiting.
        m_flush_scheduled = false;
    }
    if (batch.empty()) return;
    // Runs outside the lock, so other threads can go on queueing while the script is built and
    // delivered.
    m_deliver(page_delivery_script(batch));
}

}  // namespace velic::shell
