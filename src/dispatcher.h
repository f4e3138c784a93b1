#pragma once
// The command dispatcher: a table of entries, each naming a command, where its body runs,
// the arguments it reads and the body itself. One place turns results into replies.
//
// Adding a command is one entry in the table of command_table.cpp:
//     make_command("name", CommandMode::blocking, name_abnormal_sentence, body,
//                  key_arg<Args>("args", read_args), channel_arg("onProgress"))
// The body takes (const CommandContext&, the read arguments...) and returns Result<json>,
// Status, json, CommandReply, ReplyLater or void. Readers return Result<T> whose error is
// the mismatch reason; the argument turns it into the "invalid args" sentence.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "command.h"
#include "command_arguments.h"

namespace velic {

// "Command " + name + " not found"
std::string command_not_found_sentence(std::string_view name);

struct CommandContext {
    const AppEnvironment& app;
    CommandRuntime& runtime;
    const CallingWindow& window;
};

enum class CommandMode {
    quick,     // runs at once on the main thread
    async,     // a task on the asynchronous run time
    blocking,  // a task on the asynchronous run time whose body runs on the blocking pool
};

// Returned by a body that answers the call itself, now or later, through the responder it
// took with responder_arg().
struct ReplyLater {};

// The call's responder, for bodies that answer later (a dialog, for example).
Argument<Responder> responder_arg();

// A bound body: the reply, or nothing when the body answers the call itself.
using BoundCommand = std::function<std::optional<CommandReply>()>;

struct CommandEntry {
    std::string name;
    CommandMode mode = CommandMode::quick;
    std::string abnormal_sentence;  // the reply when the body ends abnormally
    // Reads the arguments; on success returns the body bound to them.
    std::function<Result<BoundCommand>(const Call&, const CommandContext&)> prepare;
};

namespace detail {
template <class R>
std::optional<CommandReply> to_reply(R&& result) {
    using Value = std::decay_t<R>;
    if constexpr (std::is_same_v<Value, ReplyLater>) {
        return std::nullopt;
    } else if constexpr (std::is_same_v<Value, CommandReply>) {
        return std::forward<R>(result);
    } else if constexpr (std::is_same_v<Value, Status>) {
        return result ? CommandReply::success() : CommandReply::failure(result.error());
    } else if constexpr (std::is_same_v<Value, Result<json>>) {
        return result ? CommandReply::success(std::move(result.value())) : CommandReply::failure(result.error());
    } else {
        return CommandReply::success(json(std::forward<R>(result)));
    }
}
}  // namespace detail

template <class Body, class... Args>
CommandEntry make_command(std::string name, CommandMode mode, std::string abnormal_sentence, Body body,
                          Argument<Args>... arguments) {
    CommandEntry entry{std::move(name), mode, std::move(abnormal_sentence), {}};
    entry.prepare = [body = std::move(body), arguments = std::make_tuple(std::move(arguments)...)](
                        const Call& call, const CommandContext& context) -> Result<BoundCommand> {
        // A member name given twice makes the arguments ambiguous: nothing is read.
        if (auto refusal = duplicate_field_refusal(call)) return fail(*refusal);
        std::optional<std::string> error;
        // Arguments are read in the order listed; the first that fails ends the call.
        auto read_one = [&](const auto& argument) {
            using T = typename std::decay_t<decltype(argument)>::type;
            if (error) return std::optional<T>();
            Result<T> value = argument.read(call);
            if (!value) {
                error = value.error();
                return std::optional<T>();
            }
            return std::optional<T>(std::move(value.value()));
        };
        auto values = std::apply([&](const auto&... each) { return std::tuple{read_one(each)...}; }, arguments);
        if (error) return fail(*error);
        const AppEnvironment* app = &context.app;
        CommandRuntime* runtime = &context.runtime;
        CallingWindow window = context.window;
        BoundCommand bound = [body, values = std::move(values), app, runtime,
                              window]() mutable -> std::optional<CommandReply> {
            const CommandContext bound_context{*app, *runtime, window};
            if constexpr (std::is_void_v<decltype(std::apply(
                              [&](auto&... each) { return body(bound_context, std::move(*each)...); }, values))>) {
                std::apply([&](auto&... each) { body(bound_context, std::move(*each)...); }, values);
                return CommandReply::success();
            } else {
                return detail::to_reply(
                    std::apply([&](auto&... each) { return body(bound_context, std::move(*each)...); }, values));
            }
        };
        return bound;
    };
    return entry;
}

// Dispatches a call through a table: true when the table has an entry of the call's name
// (the call is then answered by it, now or later); false otherwise. Main thread only.
bool dispatch(const std::vector<CommandEntry>& table, Call call, const AppEnvironment& app, CommandRuntime& runtime);

#ifdef VELIC_TEST_HOOKS
namespace test_hooks {
// Test builds only: the calls handed to the run times (async and blocking commands) that have not
// been answered yet. A call whose responder is dropped unanswered no longer counts. The window
// benchmarks ask it (through `test_open_calls`) to know that the page's start-up work has ended.
std::int64_t open_calls();
}  // namespace test_hooks
#endif

}  // namespace velic
