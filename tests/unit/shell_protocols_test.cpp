/*
 * Checks the decisions behind serving pages and media to the web view: which embedded file answers
 * a request, which bytes a range header selects, what type a file's first bytes suggest and which
 * addresses are accepted. Inputs are passed straight to the functions and their return values
 * compared, so no server or window is started. The page tests share a fixture that compresses a
 * few small files and looks them up through borrowed pointers. The rest are mostly tables, with a
 * test for completing the name chosen in a save dialog at the end.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/asset_protocol.h"
#include "shell/page_scheme.h"
#include "shell/services.h"

namespace velic::shell {
namespace {

// Owns what an EmbeddedFile only points to. The size is that of the content before compression.
struct StoredFile {
    std::string path;
    std::vector<unsigned char> compressed;
    std::size_t size;
};

StoredFile store(std::string path, const std::string& content) {
    // The size goes into the encoder as the room available and comes back as the number of bytes
    // written, which is why the buffer is cut to it afterwards.
    std::size_t compressed_size = BrotliEncoderMaxCompressedSize(content.size()) + 16;
    std::vector<unsigned char> compressed(compressed_size);
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                          reinterpret_cast<const uint8_t*>(content.data()), &compressed_size, compressed.data());
    compressed.resize(compressed_size);
    return {std::move(path), std::move(compressed), content.size()};
}

class PageScheme : public testing::Test {
protected:
    void SetUp() override {
        // The list must be complete before the loop below takes pointers into it. Adding a file
        // later could move the elements, and a short string keeps its characters inside itself, so
        // the stored path pointers would dangle.
        m_stored = {store("/index.html", "<!doctype html><div id=\"root\"></div>"),
                    store("/assets/index-BNoBrCb4.css", "body{color:red}"), store("/help.html", "help"),
                    store("/guide/index.html", "guide")};
        for (const auto& file : m_stored) {
            m_files.push_back({file.path.c_str(), file.compressed.data(), file.compressed.size(), file.size});
        }
    }
    // Gives the path of the file chosen for a request, so that a test can compare strings instead
    // of pointers.
    std::string served(std::string_view request) {
        const page::EmbeddedFile* file = find_page_file(m_files, request);
        return file ? file->path : "";
    }
    std::vector<StoredFile> m_stored;
    // Borrows from m_stored and is valid only while that stays unchanged.
    std::vector<page::EmbeddedFile> m_files;
};

TEST_F(PageScheme, LooksUpInTheDocumentedOrder) {
    EXPECT_EQ(served(""), "/index.html");
    EXPECT_EQ(served("/"), "/index.html");
    EXPECT_EQ(served("/assets/index-BNoBrCb4.css"), "/assets/index-BNoBrCb4.css");
    // The query and the fragment are dropped before the lookup.
    EXPECT_EQ(served("/assets/index-BNoBrCb4.css?v=2#x"), "/assets/index-BNoBrCb4.css");
    // No file is called /help or /guide; the first is found with .html added, the second through
    // the index.html inside it, with or without a closing slash.
    EXPECT_EQ(served("/help"), "/help.html");
    EXPECT_EQ(served("/guide"), "/guide/index.html");
    EXPECT_EQ(served("/guide/"), "/guide/index.html");
    // A path that matches nothing gets the start page, so a deep link opens the application. The
    // next line shows that this holds for a missing asset too.
    EXPECT_EQ(served("/library/deep/link"), "/index.html");
    EXPECT_EQ(served("/assets/missing.js"), "/index.html");
    // %2D is a hyphen, so escapes are decoded before names are compared.
    EXPECT_EQ(served("/assets/index%2DBNoBrCb4.css"), "/assets/index-BNoBrCb4.css");
}

TEST_F(PageScheme, ServesFilesDecompressedWithTheirType) {
    const auto content = decompress_page_file(*find_page_file(m_files, "/assets/index-BNoBrCb4.css"));
    ASSERT_TRUE(content);
    EXPECT_EQ(*content, "body{color:red}");
    EXPECT_EQ(page_content_type("/assets/index-BNoBrCb4.css"), "text/css");
    EXPECT_EQ(page_content_type("/assets/index-DFZDSvDK.js"), "text/javascript");
    EXPECT_EQ(page_content_type("/index.html"), "text/html");
    auto broken = m_files.front();
    // Cuts the compressed stream short in a copy of the entry. Decompressing must then give no
    // value instead of a partial page.
    broken.compressed_size = 3;
    EXPECT_FALSE(decompress_page_file(broken));
}

TEST(PageOrigin, OnlyThePageSchemesOwnOrigin) {
    EXPECT_EQ(page_path_of("velic://localhost/index.html"), "/index.html");
    // An address without a path counts as the root.
    EXPECT_EQ(page_path_of("velic://localhost"), "/");
    // The host must match as a whole: a longer name that merely begins with localhost is refused,
    // and so is an added port.
    EXPECT_EQ(page_path_of("velic://localhost.evil/index.html"), std::nullopt);
    EXPECT_EQ(page_path_of("velic://localhost:81/index.html"), std::nullopt);
    EXPECT_EQ(page_path_of("velic://other/index.html"), std::nullopt);
    EXPECT_EQ(page_path_of("http://localhost/index.html"), std::nullopt);
    EXPECT_EQ(page_path_of("about:blank"), std::nullopt);
}

TEST(ByteRanges, DecisionsAndHeaders) {
    constexpr std::uint64_t size = 5'000'000;
    struct Case {
        std::optional<std::string_view> header;
        std::uint64_t file_size;
        RangeOutcome outcome;
        std::uint64_t start;
        std::uint64_t length;
        std::string content_range;
    };
    // Both ends of a range are inclusive, so 100-199 is 100 bytes, and an end past the file is cut
    // to its last byte: 4999000-9999999 leaves 1000. A suffix counts from the end, 5000000 - 500 =
    // 4999500, and one longer than the file starts at 0. Of several ranges only the first is used.
    // A start at or past the size is unsatisfiable, whereas a header that cannot be read, or a
    // number too large for 64 bits, is ignored and the whole file is served.
    const Case cases[] = {
        {std::nullopt, size, RangeOutcome::whole, 0, 0, ""},
        {"bytes=0-4999999", size, RangeOutcome::partial, 0, size, "bytes 0-4999999/5000000"},
        {"bytes=0-", size, RangeOutcome::partial, 0, size, "bytes 0-4999999/5000000"},
        {"bytes=1024000-", size, RangeOutcome::partial, 1'024'000, 3'976'000, "bytes 1024000-4999999/5000000"},
        {"bytes=3000000-3999999", size, RangeOutcome::partial, 3'000'000, 1'000'000, "bytes 3000000-3999999/5000000"},
        {"bytes=100-199", size, RangeOutcome::partial, 100, 100, "bytes 100-199/5000000"},
        {"bytes=4999000-", size, RangeOutcome::partial, 4'999'000, 1000, "bytes 4999000-4999999/5000000"},
        {"bytes=4999000-9999999", size, RangeOutcome::partial, 4'999'000, 1000, "bytes 4999000-4999999/5000000"},
        {"bytes=-500", size, RangeOutcome::partial, 4'999'500, 500, "bytes 4999500-4999999/5000000"},
        {"bytes=-9999999", 1000, RangeOutcome::partial, 0, 1000, "bytes 0-999/1000"},
        {"bytes=-4000000", size, RangeOutcome::partial, 1'000'000, 4'000'000, "bytes 1000000-4999999/5000000"},
        {"bytes=0-", 6'000'000'000, RangeOutcome::partial, 0, 6'000'000'000, "bytes 0-5999999999/6000000000"},
        {"bytes=10-20, 30-40", size, RangeOutcome::partial, 10, 11, "bytes 10-20/5000000"},
        {"Bytes=5-5", size, RangeOutcome::partial, 5, 1, "bytes 5-5/5000000"},
        {"bytes=5000000-", size, RangeOutcome::unsatisfiable, 0, 0, "bytes */5000000"},
        {"bytes=7000000-7000100", size, RangeOutcome::unsatisfiable, 0, 0, "bytes */5000000"},
        {"bytes=0-", 0, RangeOutcome::unsatisfiable, 0, 0, "bytes */0"},
        {"bytes=-0", size, RangeOutcome::unsatisfiable, 0, 0, "bytes */5000000"},
        {"bytes=20-10", size, RangeOutcome::whole, 0, 0, ""},
        {"bytes=abc", size, RangeOutcome::whole, 0, 0, ""},
        {"items=0-10", size, RangeOutcome::whole, 0, 0, ""},
        {"bytes=-", size, RangeOutcome::whole, 0, 0, ""},
        {"bytes=99999999999999999999999-", size, RangeOutcome::whole, 0, 0, ""},
    };
    for (const Case& each : cases) {
        const RangeDecision decision = decide_range(each.header, each.file_size);
        const std::string label(each.header.value_or("(none)"));
        EXPECT_EQ(decision.outcome, each.outcome) << label;
        // The start, length and header have no meaning for a whole file, so the zeros in those
        // rows are not compared.
        if (decision.outcome == RangeOutcome::whole) continue;
        EXPECT_EQ(decision.start, each.start) << label;
        EXPECT_EQ(decision.length, each.length) << label;
        EXPECT_EQ(content_range_header(decision, each.file_size), each.content_range) << label;
    }
}

TEST(ListenBacklog, TheSystemsMaximumElseSomaxconn) {
    // White space around the number is accepted, and a value above the largest int is lowered to
    // it. Zero, a negative number, other text and an absent value all fall back to SOMAXCONN.
    const std::pair<std::optional<std::string_view>, int> cases[] = {
        {"4096\n", 4096},
        {" 65535 ", 65535},
        {"99999999999", std::numeric_limits<int>::max()},
        {std::nullopt, SOMAXCONN},
        {"", SOMAXCONN},
        {"0\n", SOMAXCONN},
        {"-1", SOMAXCONN},
        {"many", SOMAXCONN},
    };
    for (const auto& [text, backlog] : cases) EXPECT_EQ(listen_backlog(text), backlog) << text.value_or("(none)");
}

TEST(ContentSniffing, FromTheFirstBytes) {
    // A literal passed directly ends at its first zero byte, so "OggS\0\x02" arrives as four
    // bytes. Heads that need their zero bytes are built as a std::string with an explicit length.
    const auto bytes = [](std::string_view text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    struct Case {
        std::vector<std::uint8_t> head;
        const char* type;
    };
    std::vector<std::uint8_t> transport(400, 0);
    // Transport stream packets are 188 bytes long and each begins with 0x47. The position of a
    // third packet, 376, holds zero here, so two marks must be enough.
    transport[0] = transport[188] = 0x47;
    // The size byte and "ftyp" are separate literals because a hex escape takes every hex digit
    // that follows, and f is one.
    const Case cases[] = {
        {bytes(std::string("\0\0\0\x20" "ftypisom\0\0\x02\0", 16)), "video/mp4"},
        {bytes(std::string("\0\0\0\x14" "ftypqt  ", 12)), "video/quicktime"},
        {bytes(std::string("\0\0\0\x1c" "ftypM4A ", 12)), "audio/mp4"},
        {bytes("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01webm"), "video/webm"},
        {bytes("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01matroska"), "video/x-matroska"},
        {bytes(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)), "audio/wav"},
        {bytes(std::string("RIFF\x10\0\0\0AVI LIST", 16)), "video/x-msvideo"},
        {bytes("ID3\x04\0"), "audio/mpeg"},
        {bytes("OggS\0\x02"), "audio/ogg"},
        {bytes("\x89PNG\r\n\x1A\n\0\0"), "image/png"},
        {bytes("\xFF\xD8\xFF\xE0"), "image/jpeg"},
        {bytes("%PDF-1.7"), "application/pdf"},
        {bytes("PK\x03\x04rest"), "application/zip"},
        {bytes("  <!DOCTYPE html><html>"), "text/html"},
        {bytes("{\"version\": 1}"), "application/json"},
        {bytes("PLAY #,ODK,DN\n1,O,1\n"), "text/plain"},
        {bytes("WEBVTT\n\n00:00.000"), "text/vtt"},
        {transport, "video/mp2t"},
        {bytes(std::string("\x01\x02\x03\x00\x05", 5)), "application/octet-stream"},
        {{}, "application/octet-stream"},
    };
    for (const Case& each : cases) EXPECT_EQ(sniff_content_type(each.head), each.type) << each.type;
}

TEST(AssetAddresses, TokenAndPathForm) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    const std::string path = "/media/film/Wide - Clip 001 #1 100%.mp4";
    const std::string url = asset_url("http://127.0.0.1:4000/" + token, path);
    // The whole path becomes a single segment, slashes included. Left as it is, # would begin a
    // fragment and cut the name, and % would be taken for an escape.
    EXPECT_EQ(url, "http://127.0.0.1:4000/" + token + "/%2Fmedia%2Ffilm%2FWide%20-%20Clip%20001%20%231%20100%25.mp4");
    // Removes scheme and host, leaving the form in which a server receives the path.
    const std::string request = url.substr(std::string("http://127.0.0.1:4000").size());
    EXPECT_EQ(asset_path_from_request(request, token), path);
    // The token is right here, but the decoded path has to be absolute.
    EXPECT_EQ(asset_path_from_request("/" + token + "/relative.mp4", token), std::nullopt);
    EXPECT_EQ(asset_path_from_request("/%2Fmedia%2Fclip.mp4", token), std::nullopt);
    EXPECT_EQ(asset_path_from_request("/ffffffffffffffffffffffffffffffff/%2Fa.mp4", token), std::nullopt);
    // The token is compared as a whole segment, so the right one with a character added does not
    // pass.
    EXPECT_EQ(asset_path_from_request("/" + token + "x/%2Fa.mp4", token), std::nullopt);
    // A decoded zero byte would end the name early in a system call, so the path is refused.
    EXPECT_EQ(asset_path_from_request("/" + token + "/%2Fa%00.mp4", token), std::nullopt);
    EXPECT_EQ(asset_path_from_request("/" + token + "/%2Fa.mp4", ""), std::nullopt);
    // Only the numeric loopback address with the right port is accepted, not the name localhost.
    EXPECT_TRUE(asset_host_allowed("127.0.0.1:4000", 4000));
    EXPECT_FALSE(asset_host_allowed("localhost:4000", 4000));
    EXPECT_FALSE(asset_host_allowed("127.0.0.1:4001", 4000));
    EXPECT_FALSE(asset_host_allowed("evil.test", 4000));
}

TEST(SaveDialog, ASingleExtensionFilterCompletesTheName) {
    const json csv = json::array({{{"name", "CSV"}, {"extensions", {"csv"}}}});
    EXPECT_EQ(apply_save_extension("/home/coach/breakdown", csv), "/home/coach/breakdown.csv");
    EXPECT_EQ(apply_save_extension("/home/coach/breakdown.csv", csv), "/home/coach/breakdown.csv");
    // Upper and lower case count as the same extension, so nothing is added.
    EXPECT_EQ(apply_save_extension("/home/coach/breakdown.CSV", csv), "/home/coach/breakdown.CSV");
    // A name that is only a dot and letters is a hidden file without an extension, so one is
    // added.
    EXPECT_EQ(apply_save_extension("/home/coach/.csv", csv), "/home/coach/.csv.csv");
    // A different extension is kept and the filter's own is added after it, never put in its
    // place.
    EXPECT_EQ(apply_save_extension("/home/coach/a.txt", csv), "/home/coach/a.txt.csv");
    // With two extensions there is no single one to add, so the name stays as typed. The same goes
    // for a wildcard and for no filters at all.
    const json two = json::array({{{"name", "Video"}, {"extensions", {"mp4", "mov"}}}});
    EXPECT_EQ(apply_save_extension("/home/coach/v", two), "/home/coach/v");
    const json any = json::array({{{"name", "All"}, {"extensions", {"*"}}}});
    EXPECT_EQ(apply_save_extension("/home/coach/v", any), "/home/coach/v");
    EXPECT_EQ(apply_save_extension("/home/coach/v", json()), "/home/coach/v");
}

}  // namespace
}  // namespace velic::shell
