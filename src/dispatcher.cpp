#include "dispatcher.h"

namespace velic {

std::string command_not_found_sentence(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Argument<Responder> responder_arg() {
    return Argument<Responder>{[](const Call& call) -> Result<Responder> { return call.respond; }};
}

namespace {

std::optional<CommandReply> run_guarded(const BoundCommand& body, const std::string& abnormal_sentence) {
    try {
        return body();
    } catch (...) {
        return CommandReply::failure(abnormal_sentence);
    }
}

void answer(const Responder& respond, std::optional<CommandReply> reply) {
    if (reply) respond(std::move(*reply));
}

}  // namespace

bool dispatch(const std::vector<CommandEntry>& table, Call call, const AppEnvironment& app, CommandRuntime& runtime) {
    const CommandEntry* entry = nullptr;
    for (const CommandEntry& candidate : table) {
        if (candidate.name == call.name) {
            entry = &candidate;
            break;
        }
    }
    if (!entry) return false;

    if (entry->mode == CommandMode::quick) {
        const CommandContext context{app, runtime, call.window};
        auto bound = entry->prepare(call, context);
        if (!bound) {
            call.respond(CommandReply::failure(bound.error()));
            return true;
        }
        answer(call.respond, run_guarded(bound.value(), entry->abnormal_sentence));
        return true;
    }

    // Asynchronous: nothing more happens on the main thread.
    runtime.spawn([entry, call = std::move(call), &app, &runtime]() {
        const CommandContext context{app, runtime, call.window};
        auto bound = entry->prepare(call, context);
        if (!bound) {
            call.respond(CommandReply::failure(bound.error()));
            return;
        }
        if (entry->mode == CommandMode::async) {
            answer(call.respond, run_guarded(bound.value(), entry->abnormal_sentence));
            return;
        }
        runtime.spawn_blocking([body = std::move(bound.value()), respond = call.respond, entry]() {
            answer(respond, run_guarded(body, entry->abnormal_sentence));
        });
    });
    return true;
}

}  // namespace velic
