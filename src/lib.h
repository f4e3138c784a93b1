#pragma once
// Start-up, the setup hook, the caption theme command and the command dispatcher.
//
// Adding a command is one entry in the table of lib.cpp:
//     make_command("name", CommandMode::blocking, name_abnormal_sentence, body,
//                  key_arg<Args>("args", read_args), channel_arg("onProgress"))
// The body takes (const CommandContext&, the read arguments...) and returns Result<json>,
// Status, json or void. Readers return Result<T> whose error is the mismatch reason;
// the dispatcher turns it into the "invalid args" sentence.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "command.h"
#include "json_reading.h"

namespace velic {

// Assembles the shell, builds the configuration and runs the event loop. Never returns normally.
[[noreturn]] void run();

// The dispatcher: true when the call names one of the program's commands (it is then
// answered by the command, now or later); false otherwise (the shell answers
// "Command <name> not found"). Main thread only.
bool invoke_handler(Call call, const AppEnvironment& app, CommandRuntime& runtime);
// The stored form of the dispatcher.
bool call_invoke_handler(Call call, const AppEnvironment& app, CommandRuntime& runtime);

// "Command " + name + " not found"
std::string command_not_found_sentence(std::string_view name);

// --- argument reading ------------------------------------------------------------

// "invalid args `key` for command `name`: reason"
std::string invalid_args_sentence(std::string_view key, std::string_view command, std::string_view reason);
// "command NAME missing required key KEY"
std::string missing_key_reason(std::string_view command, std::string_view key);

Result<bool> read_bool(const json& value);
Result<std::string> read_string(const json& value);
Result<double> read_number(const json& value);
Result<std::int64_t> read_integer(const json& value);

struct CommandContext {
    const AppEnvironment& app;
    CommandRuntime& runtime;
    const CallingWindow& window;
};

// One argument: how to read it from a call. The error is the complete reply sentence.
template <class T>
struct Argument {
    using type = T;
    std::function<Result<T>(const Call&)> read;
};

// An argument read by key from the call's argument object.
template <class T>
Argument<T> key_arg(std::string key, std::function<Result<T>(const json&)> reader) {
    return Argument<T>{[key = std::move(key), reader = std::move(reader)](const Call& call) -> Result<T> {
        if (!call.args.is_object() || !call.args.contains(key)) {
            return fail(invalid_args_sentence(key, call.name, missing_key_reason(call.name, key)));
        }
        Result<T> value = reader(call.args.at(key));
        if (!value) return fail(invalid_args_sentence(key, call.name, value.error()));
        return value;
    }};
}

// A progress channel argument.
Argument<std::shared_ptr<ProgressChannel>> channel_arg(std::string key);

// The calling window, which must be a top-level window's web view.
Argument<CallingWindow> calling_window_arg();

enum class CommandMode {
    quick,     // runs at once on the main thread
    async,     // a task on the asynchronous run time
    blocking,  // a task on the asynchronous run time whose body runs on the blocking pool
};

struct CommandEntry {
    std::string name;
    CommandMode mode = CommandMode::quick;
    std::string abnormal_sentence;  // the reply when the body ends abnormally
    // Reads the arguments; on success returns the body bound to them.
    std::function<Result<std::function<CommandReply()>>(const Call&, const CommandContext&)> prepare;
};

namespace detail {
template <class R>
CommandReply to_reply(R&& result) {
    using Value = std::decay_t<R>;
    if constexpr (std::is_same_v<Value, CommandReply>) {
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
                        const Call& call, const CommandContext& context) -> Result<std::function<CommandReply()>> {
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
        std::function<CommandReply()> bound = [body, values = std::move(values), app, runtime, window]() mutable {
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

// Dispatches a call through a given table (invoke_handler uses the program's table).
bool dispatch(const std::vector<CommandEntry>& table, Call call, const AppEnvironment& app, CommandRuntime& runtime);

// The program's command table.
const std::vector<CommandEntry>& command_table();

// --- setup hook ------------------------------------------------------------------------

// What the setup hook needs of the running application. Implemented by the shell.
class ShellApplication {
public:
    virtual ~ShellApplication() = default;
    // The window labelled "main" with its web view, when it exists.
    virtual std::optional<CallingWindow> main_window() = 0;
    // The window's current theme: true when dark; nullopt when it cannot be read.
    virtual std::optional<bool> window_theme_is_dark(const CallingWindow& window) = 0;
    // Creates the update service from the configured settings and registers it.
    virtual Status register_update_service() = 0;
};

// The setup hook, called once on the main thread after the window "main" was created:
// applies the caption theme matching the window's theme and registers the update service.
Status setup_app(ShellApplication& app);

// "Failed to setup app: " + error
std::string setup_failure_sentence(std::string_view error);

// --- caption theme -----------------------------------------------------------------

inline constexpr const char* caption_caller_sentence =
    "set_native_caption_theme must be called from the web view of a window.";

// Posts the caption change for the main window; replies null in every case.
void set_native_caption_theme(const CommandContext& context, const CallingWindow& window, bool dark);

}  // namespace velic
