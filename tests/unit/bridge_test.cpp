// The bridge apart from the web view: messages from the page read with the depth limit and
// the repeated-name check, every message with an id answered, replies handed over as data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lib.h"
#include "shell/bridge.h"
#include "shell/services.h"

namespace velic::shell {
namespace {

// Passes page messages as text to a Bridge and reads its answers back out of the scripts it
// delivers, with no web view. send gives each parsed call to invoke_handler, and InlineRuntime
// runs the work before returning; tasks for the main thread wait in BridgeRig until drain runs
// them and parses the delivered messages, so a test drains after it sends. read_script_literal
// decodes the literals on its own, which checks the bridge's writer against a second reading of
// the rules. Other tests call the parser, the script writers and the service table directly.
class InlineRuntime final : public CommandRuntime {
public:
    void spawn(std::function<void()> task) override { task(); }
    void spawn_blocking(std::function<void()> work) override { work(); }
    // The task has already run when the caller gets success, so whatever it changes can be seen
    // right after the call.
    Status post_to_main(std::function<void()> task) override {
        task();
        return success();
    }
};

// Reads the single-quoted script string literal that starts at `at` as a script would: the
// escapes \\, \' and \uXXXX (surrogate pairs joined) and every other character as it stands.
// Answers the text, in UTF-8, and moves `at` past the closing quote.
std::string read_script_literal(const std::string& script, std::size_t& at) {
    // at throws for a position past the end, so a literal without its closing quote fails the test
    // instead of being read beyond the script.
    EXPECT_EQ(script.at(at), '\'');
    std::string text;
    // Writes one code point as one to four bytes, chosen by its size. U+20AC takes the three-byte
    // branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
    const auto append_utf8 = [&text](char32_t point) {
        if (point < 0x80) {
            text += static_cast<char>(point);
        } else if (point < 0x800) {
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            text += static_cast<char>(0xE0 | (point >> 12));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (point >> 18));
            text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    };
    const auto unit_at = [&script](std::size_t index) {
        return static_cast<char32_t>(std::stoul(script.substr(index, 4), nullptr, 16));
    };
    // Each pass leaves at on the last character it used, and the ++at of the loop moves on to the
    // next one.
    for (++at; script.at(at) != '\''; ++at) {
        if (script[at] != '\\') {
            text += script[at];
            continue;
        }
        const char escaped = script.at(++at);
        if (escaped != 'u') {
            EXPECT_TRUE(escaped == '\\' || escaped == '\'') << "unexpected escape \\" << escaped;
            text += escaped;
            continue;
        }
        // at stands on the u, so the four digits begin one further on; adding 4 leaves it on the
        // last of them.
        char32_t point = unit_at(at + 1);
        at += 4;
        if (point >= 0xD800 && point <= 0xDBFF && script.compare(at + 1, 2, "\\u") == 0) {
            point = 0x10000 + ((point - 0xD800) << 10) + (unit_at(at + 3) - 0xDC00);
            at += 6;
        }
        append_utf8(point);
    }
    // Steps over the closing quote; drain relies on this when it looks for ");" at the same
    // position.
    ++at;
    return text;
}

// A bridge whose main-thread tasks run when the test says, and whose deliveries are kept.
struct BridgeRig {
    // This queue and scripts are declared before bridge, so they are built earlier and destroyed
    // later than the bridge whose functions write to them.
    std::deque<std::function<void()>> main_tasks;
    std::vector<std::string> scripts;
    // Both functions hold this, so a rig has to stay where it was made and must not be copied or
    // moved.
    Bridge bridge{[this](std::function<void()> task) { main_tasks.push_back(std::move(task)); },
                  [this](const std::string& script) { scripts.push_back(script); }};

    // Runs the posted tasks and returns the messages delivered, each parsed from its literal.
    std::vector<json> drain() {
        while (!main_tasks.empty()) {
            // Taken off the queue before it runs, because a task may post another one; the loop
            // goes on until none is left.
            auto task = std::move(main_tasks.front());
            main_tasks.pop_front();
            task();
        }
        std::vector<json> messages;
        // One script may carry several deliveries, so the search continues behind the literal read
        // last.
        for (const std::string& script : scripts) {
            std::size_t at = 0;
            while ((at = script.find("b.receive(", at)) != std::string::npos) {
                // "b.receive(" is ten characters long, which puts at on the opening quote.
                at += 10;
                messages.push_back(json::parse(read_script_literal(script, at)));
                EXPECT_EQ(script.compare(at, 2, ");"), 0);
            }
        }
        // Without this the next drain would return the old messages again.
        scripts.clear();
        return messages;
    }
};

// A message to the program's own table, as the page sends it.
void send(BridgeRig& rig, const std::string& text, InlineRuntime& runtime) {
    // Being static, the one environment outlives every call that is handed it.
    static const AppEnvironment app{};
    rig.bridge.receive(text, CallingWindow{"main", true, nullptr}, [&runtime](Call call) {
        // The responder and the name are copied out first, because call is moved into
        // invoke_handler and both are still needed if no handler takes it.
        const Responder respond = call.respond;
        const std::string name = call.name;
        // A false result means that no command has this name and nothing has been answered yet, so
        // the reply is given here.
        if (!invoke_handler(std::move(call), app, runtime)) {
            respond(CommandReply::failure(command_not_found_sentence(name)));
        }
    });
}

// nested_arrays(3) gives [[[]]]; the innermost array is empty.
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Gives each test an empty folder of its own. The process id and a random number in its name keep
// runs that overlap, and leftovers of a run that broke off, apart.
class LibraryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_root = std::filesystem::temp_directory_path() /
                 ("velic-bridge-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    // The path as a JSON string with its quotes and escapes, ready to be pasted into a message
    // text.
    std::string root() const { return json(m_root.string()).dump(); }
    std::filesystem::path m_root;
};

// Both commands name their values twice, once as a field of the object and once as the whole
// argument. Neither value may win silently: the call is refused and the error names what was
// repeated.
TEST_F(LibraryFolder, AMemberGivenTwiceIsRefusedInEitherArgumentForm) {
    InlineRuntime runtime;
    BridgeRig rig;
    struct Case {
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        // The object form, a field twice: formerly the last value was taken.
        {R"({"args":{"libraryRoot":)" + root() + R"(,"seasonName":"2026","seasonName":"2027","gameName":"Week 1"}})",
         "invalid args `args` for command `create_game_folder`: duplicate field `seasonName`"},
        // The array form, the argument itself twice.
        {R"({"args":[)" + root() + R"(,"2026","Week 1"],"args":[)" + root() + R"(,"2027","Week 2"]})",
         "invalid args `args` for command `create_game_folder`: duplicate field `args`"},
    };
    std::int64_t id = 1;
    for (const Case& each : cases) {
        // The word args occurs at two levels: the outer member holds the parameters of the command
        // by name, and its single parameter is itself called args.
        send(rig, R"({"id":)" + std::to_string(id) + R"(,"cmd":"create_game_folder","args":)" + each.args + "}", runtime);
        const auto messages = rig.drain();
        ASSERT_EQ(messages.size(), 1u) << each.args;
        // The two cases carry the ids 1 and 2, so an answer that belongs to the other message
        // would be noticed.
        EXPECT_EQ(messages[0]["id"], id);
        EXPECT_EQ(messages[0]["ok"], false);
        EXPECT_EQ(messages[0]["error"], each.error);
        ++id;
    }
    // The refusal has to come before any work: had either value been used, a season folder would
    // stand here.
    EXPECT_TRUE(std::filesystem::is_empty(m_root));

    // Given once, the same call creates the folder.
    send(rig,
         R"({"id":9,"cmd":"create_game_folder","args":{"args":{"libraryRoot":)" + root() +
             R"(,"seasonName":"2026","gameName":"Week 1"}}})",
         runtime);
    // This call differs from the first case only in naming the season once, which shows that the
    // repetition, and not the path or the names, caused the refusal.
    const auto created = rig.drain();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["ok"], true) << created[0].dump();
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "2026" / "Week 1"));
}

// The depth check comes before the check of types, so one argument fails with either sentence
// depending on its depth alone.
TEST(Bridge, DeepArgumentsAreAnsweredWithASentenceAtAnyDepth) {
    InlineRuntime runtime;
    BridgeRig rig;
    const std::string too_deep =
        "invalid args `args` for command `create_game_folder`: nested more than 128 levels deep";
    const std::string read_as_array = "invalid args `args` for command `create_game_folder`: invalid type: sequence, "
                                      "expected a string";
    struct Case {
        std::size_t levels;
        std::string error;
    };
    // The limit lies between 128 and 129, counting only the argument and not the objects around
    // it. At 64 and 128 levels the outer array is taken as the list of fields, and its first
    // element is an array where a string belongs. 500,000 levels could exhaust the stack of a
    // reader that recursed without a limit.
    const Case cases[] = {{64, read_as_array}, {128, read_as_array}, {129, too_deep}, {500000, too_deep}};
    for (const Case& each : cases) {
        send(rig, R"({"id":7,"cmd":"create_game_folder","args":{"args":)" + nested_arrays(each.levels) + "}}", runtime);
        const auto messages = rig.drain();
        ASSERT_EQ(messages.size(), 1u) << each.levels;
        EXPECT_EQ(messages[0]["id"], 7);
        EXPECT_EQ(messages[0]["error"], each.error) << each.levels;
    }
}

// A page that sent an id waits for its answer, so even a message that can't be read must get one
// if its id can still be found.
TEST(Bridge, EveryMessageWithAnIdIsAnswered) {
    InlineRuntime runtime;
    BridgeRig rig;
    struct Case {
        std::string text;
        std::string error_start;  // empty: no answer (no id to answer)
    };
    // The case with id 4 breaks off inside its arguments and is answered all the same. The last
    // three hold no id, either because it was left out or because the text is no JSON object.
    const Case cases[] = {
        // A lone UTF-16 surrogate, as JSON.stringify writes it.
        {R"({"id":3,"cmd":"create_game_folder","args":{"args":["\ud800","s","g"]}})",
         "invalid message: parse error at line 1, column "},
        {R"({"id":4,"cmd":"create_game_folder","args":{"args":[)", "invalid message: parse error at line 1, column "},
        {R"({"id":5,"cmd":"create_game_folder","cmd":"x","args":{}})", "invalid message: duplicate field `cmd`"},
        {R"({"id":6,"args":{}})", "invalid message: missing field `cmd`"},
        {R"({"id":8,"cmd":5})", "invalid message: invalid type: integer `5`, expected a string"},
        {R"({"id":10,"cmd":"no_such_command"})", "Command no_such_command not found"},
        {R"({"cmd":"create_game_folder"})", ""},
        {R"(not json)", ""},
        {R"([1,2])", ""},
    };
    for (const Case& each : cases) {
        send(rig, each.text, runtime);
        const auto messages = rig.drain();
        // Without an id nothing on the page is waiting, so the right outcome is that no message is
        // delivered.
        if (each.error_start.empty()) {
            EXPECT_TRUE(messages.empty()) << each.text;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << each.text;
        EXPECT_EQ(messages[0]["ok"], false);
        // Only the beginning is compared, which leaves out the column number and the rest of the
        // parser's sentence.
        EXPECT_EQ(messages[0]["error"].get<std::string>().rfind(each.error_start, 0), 0u)
            << each.text << " -> " << messages[0]["error"];
    }
}

// Sends the same argument in two forms, once as raw text and once inside the JSON, and expects
// equal arguments from both.
TEST(Bridge, ALargeTextArgumentAfterTheJsonTextIsReadAsTheJsonFormWouldBe) {
    // Line breaks, quotes, backslashes, a JSON escape that must stay as written, non-ASCII.
    const std::string contents = "{\n  \"name\": \"Wex \\\"Wolves\\\"\",\n  \"path\": \"C:\\\\film\\u0041\"\n}\n\xC3\xA9\xF0\x9F\x8F\x88";
    // The form is the mark, a JSON text on one line, a line break, and the argument just as it is.
    // The member raw names the argument that the text fills. Only the first line break separates,
    // so those inside contents belong to the text.
    const std::string raw = std::string(raw_message_mark) +
                            R"({"id":4,"cmd":"plugin:fs|write_text_file","args":{"path":"a.json","baseDir":"appData"},"raw":"contents"})" +
                            "\n" + contents;
    // dump escapes the quotes, backslashes and line breaks of contents, and parsing has to undo
    // exactly that for the two results to be equal.
    const json as_json{{"id", 4}, {"cmd", "plugin:fs|write_text_file"},
                       {"args", {{"path", "a.json"}, {"baseDir", "appData"}, {"contents", contents}}}};
    auto from_raw = parse_page_message(raw);
    auto from_json = parse_page_message(as_json.dump());
    ASSERT_TRUE(std::holds_alternative<PageCall>(from_raw));
    ASSERT_TRUE(std::holds_alternative<PageCall>(from_json));
    const PageCall& call = std::get<PageCall>(from_raw);
    EXPECT_EQ(call.id, 4);
    EXPECT_EQ(call.name, "plugin:fs|write_text_file");
    EXPECT_EQ(call.args.at("contents").get<std::string>(), contents);
    EXPECT_EQ(call.args, std::get<PageCall>(from_json).args);
    EXPECT_TRUE(call.duplicate_fields.empty());

    // The argument also inside the JSON text: the tail counts and the repetition is noted, as
    // for a member named twice.
    auto twice = parse_page_message(std::string(raw_message_mark) +
                                    R"({"id":5,"cmd":"c","args":{"contents":"old"},"raw":"contents"})" + "\nnew");
    ASSERT_TRUE(std::holds_alternative<PageCall>(twice));
    // The text after the line break replaces the value "old" from the JSON.
    EXPECT_EQ(std::get<PageCall>(twice).args.at("contents"), "new");
    ASSERT_EQ(std::get<PageCall>(twice).duplicate_fields.size(), 1u);
    EXPECT_EQ(std::get<PageCall>(twice).duplicate_fields[0].object_pointer, "");
    EXPECT_EQ(std::get<PageCall>(twice).duplicate_fields[0].key, "contents");
}

// Each text has the mark and an id, so each must get exactly one answer, whichever step turns it
// down.
TEST(Bridge, ABrokenMessageWithARawTextIsAnsweredWithASentence) {
    InlineRuntime runtime;
    BridgeRig rig;
    const std::string mark(raw_message_mark);
    struct Case {
        std::string text;
        std::string error_start;
    };
    // The cases fail at different steps: raw absent, raw not a string, args not an object, a byte
    // that UTF-8 never contains, JSON that breaks off, arguments nested too deep, and finally a
    // command that can't use a text for its argument.
    const Case cases[] = {
        {mark + R"({"id":1,"cmd":"create_game_folder","args":{}})" + "\ntext", "invalid message: missing field `raw`"},
        {mark + R"({"id":2,"cmd":"create_game_folder","args":{},"raw":3})" + "\ntext",
         "invalid message: invalid type: integer `3`, expected a string"},
        {mark + R"({"id":3,"cmd":"create_game_folder","args":[1],"raw":"args"})" + "\ntext",
         "invalid message: invalid type: sequence, expected a map"},
        {mark + R"({"id":4,"cmd":"create_game_folder","args":{},"raw":"args"})" + "\ntext\xFF",
         "invalid message: the raw argument is not valid UTF-8"},
        {mark + R"({"id":5,"cmd":"create_game_folder","args":{)" + "\n{}", "invalid message: parse error at line 1, column "},
        // The depth limit holds for the arguments in the JSON text.
        {mark + R"({"id":6,"cmd":"create_game_folder","args":{"args":)" + nested_arrays(200) + R"(},"raw":"x"})" + "\ntext",
         "invalid args `args` for command `create_game_folder`: nested more than 128 levels deep"},
        // The text takes the argument's place: a text where a sequence belongs is refused as such.
        {mark + R"({"id":7,"cmd":"create_game_folder","args":{},"raw":"args"})" + "\ntext",
         "invalid args `args` for command `create_game_folder`: invalid type: string"},
    };
    for (const Case& each : cases) {
        send(rig, each.text, runtime);
        const auto messages = rig.drain();
        ASSERT_EQ(messages.size(), 1u) << each.text;
        EXPECT_EQ(messages[0]["ok"], false);
        EXPECT_EQ(messages[0]["error"].get<std::string>().rfind(each.error_start, 0), 0u)
            << each.text << " -> " << messages[0]["error"];
    }
}

// Checks the script for several messages at once: their order, their content and that no character
// outside ASCII appears in it.
TEST(Bridge, RepliesReachThePageAsStringLiteralsInOrder) {
    // Written as an object literal, __proto__ would set the prototype of the object; parsed from a
    // string it is an ordinary member. The second message has a closing script tag, U+2028 both
    // escaped and as raw bytes, and quotes, all of which must come back unchanged.
    const std::vector<std::string> messages = {
        R"({"kind":"reply","id":1,"ok":true,"value":{"__proto__":{"polluted":true}}})",
        "{\"kind\":\"channel\",\"channel\":2,\"index\":0,\"message\":\"</script>\\u2028\xE2\x80\xA8 \\\" ')\"}",
    };
    const std::string script = page_delivery_script(messages);
    // Nothing but the calls: every message is a string literal, pure ASCII.
    for (char c : script) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    // A brace right after the parenthesis would mean that a message was written as code and not as
    // a string.
    EXPECT_EQ(script.find("b.receive({"), std::string::npos);
    BridgeRig rig;
    // Put into the rig by hand, since page_delivery_script was called without the bridge; drain
    // then reads it like any other delivery.
    rig.scripts.push_back(script);
    const auto delivered = rig.drain();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0], json::parse(messages[0]));
    EXPECT_EQ(delivered[1], json::parse(messages[1]));
}

// Pins the exact form of the literal for chosen texts, then checks that well-formed text survives
// the way there and back.
TEST(Bridge, AStringLiteralHoldsPrintableAsciiAloneAndReadsBackAsTheText) {
    struct Case {
        std::string text;
        std::string literal;
    };
    const Case cases[] = {
        {R"({"name":"a"})", R"('{"name":"a"}')"},
        {"it's a \\ path", R"('it\'s a \\ path')"},
        {"line\nfeed\r\ttab\x01\x7F", R"('line\u000afeed\u000d\u0009tab\u0001\u007f')"},
        {"\xE2\x80\xA8\xE2\x80\xA9", R"('\u2028\u2029')"},
        {"F\xC3\xBAtbol \xE2\x82\xAC", R"('F\u00fatbol \u20ac')"},
        {"\xF0\x9F\x8F\x88", R"('\ud83c\udfc8')"},
        {std::string("a\0b", 3), R"('a\u0000b')"},
        // Bytes that are no well-formed UTF-8: each becomes U+FFFD, the rest stays.
        {"\x80x", R"('\ufffdx')"},
        {"\xC3", R"('\ufffd')"},
        {"\xC0\x80", R"('\ufffd\ufffd')"},
        {"\xED\xA0\x80", R"('\ufffd\ufffd\ufffd')"},
        {"\xF4\x90\x80\x80", R"('\ufffd\ufffd\ufffd\ufffd')"},
        {"\xE2\x82x", R"('\ufffd\ufffdx')"},
    };
    for (const Case& each : cases) {
        const std::string literal = script_string_literal(each.text);
        EXPECT_EQ(literal, each.literal) << each.text;
        // Whether char is signed or not, a byte from 0x80 up fails one of the two bounds.
        for (char c : literal) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << each.literal;
    }
    // Well-formed text reads back exactly, whatever it holds.
    const std::string texts[] = {R"({"a":"\"')\\</script>"})", "F\xC3\xBAtbol \xF0\x9F\x8F\x88 \xE2\x80\xA8"};
    for (const std::string& text : texts) {
        // The reader moves this position, so it needs a variable of its own that starts at 0 for
        // every text.
        std::size_t at = 0;
        EXPECT_EQ(read_script_literal(script_string_literal(text), at), text);
    }
}

// A reply that can't be turned into text must still end the call on the page, with a fixed
// sentence in place of the value.
TEST(Bridge, AReplyTooDeepToSerialiseIsRefusedWithASentence) {
    BridgeRig rig;
    json deep = json::array();
    json* innermost = &deep;
    // Each pass puts a new array into the innermost one and steps into it. The pointer stays good
    // because no array gets a second element that could move the first.
    for (int level = 0; level < 500000; ++level) {
        innermost->push_back(json::array());
        innermost = &innermost->back();
    }
    // The function given here takes the place of the command table and answers at once. The value
    // is moved into the reply, which hands over all its levels without copying them.
    rig.bridge.receive(R"({"id":11,"cmd":"deep"})", CallingWindow{"main", true, nullptr},
                       [&deep](Call call) { call.respond(CommandReply::success(std::move(deep))); });
    const auto messages = rig.drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["id"], 11);
    EXPECT_EQ(messages[0]["error"], undeliverable_reply_sentence());
}

// Tells three outcomes apart: a service that answers, one that the access list refuses, and one
// that is allowed but has no entry in the table.
TEST(ServiceTable, AccessIsDecidedFirstAndUnknownServicesAreNotFound) {
    AppContext context = generate_context({});
    // The same folder is given again in KnownFolders below, so that the access patterns and the
    // folder lookup speak of one place.
    context.access.expand_app_data("/tmp/velic-app-data");
    ServiceHost host;
    // Only a pointer is kept, so context has to outlive the host.
    host.context = &context;
    host.folders = KnownFolders{"/home/coach/Documents", "/home/coach/Desktop", "/tmp/velic-app-data"};
    const std::vector<CommandEntry> table = service_table(host);
    InlineRuntime runtime;
    const AppEnvironment app{};
    // Runs one call through the table and returns its reply. When dispatch finds no entry, the
    // sentence is chosen by unknown_command_sentence, which separates a refused name from an
    // absent one.
    const auto call = [&](const std::string& name, json args) {
        std::optional<CommandReply> reply;
        Call each;
        each.name = name;
        each.args = std::move(args);
        each.window = CallingWindow{"main", true, nullptr};
        // Writes to a local variable, which works because InlineRuntime finishes the work before
        // dispatch returns. A runtime that answered later would leave reply empty when it is read
        // at the end.
        each.respond = [&reply](CommandReply answer) { reply = std::move(answer); };
        if (!dispatch(table, each, app, runtime)) reply = CommandReply::failure(unknown_command_sentence(each, host));
        return *reply;
    };
    EXPECT_EQ(call("plugin:app|version", json::object()).value, context.product.version);
    // The answer comes from the folders set above and not from the machine that runs the test.
    EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", "desktop"}}).value, "/home/coach/Desktop");
    EXPECT_EQ(call("plugin:path|resolve_directory", json::object()).error,
              "invalid args `directory` for command `plugin:path|resolve_directory`: command "
              "plugin:path|resolve_directory missing required key directory");
    // The command itself is allowed here but the path is not, so the error names the path.
    EXPECT_EQ(call("plugin:fs|exists", {{"path", "/etc/passwd"}}).error, "forbidden path: /etc/passwd");
    // A refused service and an invented one get the same kind of sentence, so the reply doesn't
    // reveal which of them exists.
    EXPECT_EQ(call("plugin:shell|open", json::object()).error, "plugin:shell|open not allowed by the access list");
    EXPECT_EQ(call("plugin:nothing|here", json::object()).error, "plugin:nothing|here not allowed by the access list");
    // These two names pass the access list and then turn out to have no entry in the table, so the
    // sentence is a different one.
    EXPECT_EQ(call("plugin:path|join", json::object()).error, "Command plugin:path|join not found");
    EXPECT_EQ(call("plugin:dialog|open", json::object()).error, "Command plugin:dialog|open not found");
}

}  // namespace
}  // namespace velic::shell
