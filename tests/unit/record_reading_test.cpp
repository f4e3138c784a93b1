/*
 * Reads JSON values into a small struct through a shape that names each field, its reader and
 * whether it may be left out. The same shape accepts an object or an array, and the tests compare
 * the two forms, including which fields each may omit. Refusals are checked by their exact text,
 * so a change of wording or of the order of checks shows up here. The last test reads plain
 * sequences with the same element readers, without a shape.
 */
#include <gtest/gtest.h>

#include "command_arguments.h"

namespace velic {
namespace {

struct Clip {
    std::string path;
    std::uint64_t number = 0;
    std::optional<double> end_seconds;
    bool keep = true;
};

// The order of this list is also the order of array positions: ["/a",1,2.5,false] fills path,
// number, end_seconds and keep. Moving an entry changes what an array means.
RecordShape<Clip> clip_shape(LongArrays long_arrays) {
    return RecordShape<Clip>{
        "Clip",
        {
            {"path", Presence::required, into(&Clip::path, read_string)},
            {"number", Presence::required, into(&Clip::number, read_u64)},
            {"endSeconds", Presence::optional_in_object, into(&Clip::end_seconds, optional_of(read_f64))},
            {"keep", Presence::optional, into(&Clip::keep, read_bool)},
        },
        UnknownFields::refuse,
        MemberOrder::by_name,
        long_arrays,
    };
}

TEST(RecordReading, FieldsLeftOutOfEachForm) {
    struct Case {
        const char* what;
        const char* text;
        std::string error;  // empty: read
    };
    // A field optional only in objects still needs its place in an array: ["/a",1] is refused with
    // length 2, while ["/a",1,null] leaves out just keep. Being optional does not make null
    // acceptable either; that depends on the reader, so null passes for endSeconds and fails for
    // keep.
    const std::vector<Case> cases{
        {"object with the required fields only", R"({"path":"/a","number":1})", ""},
        {"object without a required field", R"({"path":"/a","endSeconds":2})", "missing field `number`"},
        {"array ending before a field optional only in objects", R"(["/a",1])",
         "invalid length 2, expected struct Clip with 4 elements"},
        {"array ending before a field optional in both forms", R"(["/a",1,null])", ""},
        {"array holding every position", R"(["/a",1,2.5,false])", ""},
        {"null where a value may be null", R"({"path":"/a","number":1,"endSeconds":null})", ""},
        {"null where a value may not be", R"({"path":"/a","number":1,"keep":null})",
         "invalid type: null, expected a boolean"},
        {"negative u64", R"(["/a",-1,null])", "invalid value: integer `-1`, expected u64"},
        {"f64 as text", R"(["/a",1,"2"])", "invalid type: string \"2\", expected f64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = read_record(json::parse(c.text), clip_shape(LongArrays::after_fields));
        if (c.error.empty()) {
            EXPECT_TRUE(read.ok()) << read.error();
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error(), c.error);
        }
    }
    // Left-out fields keep the struct's own initial values, so keep stays true.
    auto defaults = read_record(json::parse(R"(["/a",7,null])"), clip_shape(LongArrays::after_fields));
    ASSERT_TRUE(defaults.ok()) << defaults.error();
    EXPECT_EQ(defaults->number, 7u);
    EXPECT_FALSE(defaults->end_seconds.has_value());
    EXPECT_TRUE(defaults->keep);
}

TEST(RecordReading, ALongArrayIsRefusedBeforeOrAfterItsPositionsAsTheShapeSays) {
    // Wrong in two ways: the first element is no string, and five elements exceed the four fields.
    // Which error comes back tells which check ran first.
    const json long_and_ill_typed = json::parse(R"([5,1,null,true,"extra"])");
    auto after = read_record(long_and_ill_typed, clip_shape(LongArrays::after_fields));
    ASSERT_FALSE(after.ok());
    EXPECT_EQ(after.error(), "invalid type: integer `5`, expected a string");
    auto before = read_record(long_and_ill_typed, clip_shape(LongArrays::before_fields));
    ASSERT_FALSE(before.ok());
    EXPECT_EQ(before.error(), "invalid length 5, expected fewer elements in array");
    // With four well-typed elements in front, the surplus one is the only fault, and both settings
    // must report it alike.
    for (const auto long_arrays : {LongArrays::after_fields, LongArrays::before_fields}) {
        auto read = read_record(json::parse(R"(["/a",1,null,true,0])"), clip_shape(long_arrays));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), "invalid length 5, expected fewer elements in array");
    }
}

TEST(RecordReading, SequencesReadEveryElementAndStopAtTheFirstRefused) {
    const auto read_numbers = sequence_of(optional_of(read_u64));
    auto numbers = read_numbers(json::parse("[1,null,3]"));
    ASSERT_TRUE(numbers.ok()) << numbers.error();
    EXPECT_EQ(*numbers, (std::vector<std::optional<std::uint64_t>>{1, std::nullopt, 3}));
    // Both 1.5 and "x" are unreadable as u64; the message names 1.5 because reading ends at the
    // first refusal.
    EXPECT_EQ(read_numbers(json::parse("[1,1.5,\"x\"]")).error(), "invalid type: floating point `1.5`, expected u64");
    EXPECT_EQ(read_numbers(json::parse("{}")).error(), "invalid type: map, expected a sequence");
    // Null is allowed for an element through optional_of, but not for the sequence itself.
    EXPECT_EQ(read_numbers(json(nullptr)).error(), "invalid type: null, expected a sequence");
}

}  // namespace
}  // namespace velic
