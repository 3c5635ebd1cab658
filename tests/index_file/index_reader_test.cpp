/*
 * Checks IndexReader against a reference reading done by LiteralReadLine. Each test writes bytes
 * to a TempIndex and splits them into pieces three ways: by the reference, by ReadLine, and by raw
 * NextBlock blocks cut with PieceEnd and TranslatePiece. Pieces must match in count and content
 * for several block sizes, and the raw blocks, joined, must equal the file byte for byte. The
 * table fixes piece lengths for edge cases: CR LF read as one newline, a lone CR kept, and long
 * lines cut every 3999 bytes.
 */
#include "index/index_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/reference/literal_search.h"
#include "tests/support/temp_index.h"

namespace {

// The pieces a text-mode stream read through fgets into 4,000 bytes gives.
std::vector<std::string> StreamPieces(const char* path) {
    std::vector<std::string> pieces;
    FILE* file = fopen(path, "rb");
    // A file that cannot be opened gives no pieces, and the caller's size checks then fail.
    if (file == nullptr) return pieces;
    char line[kLineBufferSize];
    int length = 0;
    while (LiteralReadLine(line, sizeof line, file, &length) != nullptr)
        pieces.emplace_back(line, static_cast<size_t>(length));
    fclose(file);
    return pieces;
}

std::vector<std::string> ReaderPieces(const char* path, size_t blockSize = kReadBlockSize) {
    std::vector<std::string> pieces;
    IndexReader reader;
    if (!reader.Open(path, blockSize)) return pieces;
    char line[kLineBufferSize];
    size_t length = 0;
    while (reader.ReadLine(line, length)) {
        // Each piece stays within kMaxLinePiece and is NUL-terminated just past its length.
        EXPECT_LE(length, kMaxLinePiece);
        EXPECT_EQ(line[length], '\0');
        pieces.emplace_back(line, length);
    }
    return pieces;
}

// joined collects the untranslated block bytes, so the caller can prove that blocks neither skip
// nor repeat a byte.
std::vector<std::string> BlockPieces(const char* path, size_t blockSize, std::string& joined) {
    std::vector<std::string> pieces;
    IndexReader reader;
    if (!reader.Open(path, blockSize)) return pieces;
    IndexBlock block;
    char line[kLineBufferSize];
    while (reader.NextBlock(block)) {
        // An empty block would give no pieces and let a reading loop run without progress.
        EXPECT_GT(block.Size, 0u);
        joined.append(block.Data, block.Size);
        const char* end = block.Data + block.Size;
        for (const char* p = block.Data; p < end;) {
            // PieceEnd bounds one piece inside this block, and TranslatePiece writes it to line
            // with its newline translated, returning the length; since pieces never span blocks
            // here and still match the stream's, blocks must end on piece edges.
            const char* next = PieceEnd(p, end);
            pieces.emplace_back(line, TranslatePiece(p, next, line));
            p = next;
        }
    }
    return pieces;
}

// Small blocks make lines, CR LF pairs and cuts fall on block edges.
void ExpectSamePieces(const TempIndex& index, const std::string& bytes) {
    const std::vector<std::string> expected = StreamPieces(index.c_str());
    // One-byte blocks put every byte on an edge; 61 and 4099 are sizes that do not line up with
    // the 3999-byte cuts.
    for (size_t blockSize : {kReadBlockSize, size_t(1), size_t(61), size_t(4099)}) {
        const std::vector<std::string> read = ReaderPieces(index.c_str(), blockSize);
        ASSERT_EQ(read.size(), expected.size()) << "blocks of " << blockSize;
        for (size_t i = 0; i < read.size(); ++i)
            ASSERT_EQ(read[i], expected[i]) << "piece " << i << ", blocks of " << blockSize;
        std::string joined;
        const std::vector<std::string> blocks = BlockPieces(index.c_str(), blockSize, joined);
        EXPECT_EQ(joined, bytes);
        EXPECT_EQ(blocks, expected);
    }
}

struct PieceCase {
    const char* Name;
    std::string Bytes;
    std::vector<size_t> Lengths;  // of the pieces, as read
};

void PrintTo(const PieceCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReaderPieceTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(ReaderPieceTest, PiecesAsATextStreamGivesThem) {
    TempIndex index;
    index.Write(GetParam().Bytes);
    const std::vector<std::string> pieces = ReaderPieces(index.c_str());
    std::vector<size_t> lengths;
    for (const std::string& piece : pieces) lengths.push_back(piece.size());
    EXPECT_EQ(lengths, GetParam().Lengths);
    ExpectSamePieces(index, GetParam().Bytes);
}

// LoneCrStays reads a, CR, b, CR, LF as 5 and the final CR as 1. CrAtTheCut fills a 3999 piece
// with 3998 x and the CR, so the CR is not joined to the LF and y with LF is 2.
// ShortOfAPieceWithCrLf fits, because CR LF shrinks to one LF.
const PieceCase kPieceCases[] = {
    {"Empty", "", {}},
    {"CrLfIsOneNewline", "ab\r\ncd\r\n", {3, 3}},
    {"LfAlone", "ab\ncd\n", {3, 3}},
    {"LastLineWithoutNewline", "ab\r\ncd", {3, 2}},
    {"LoneCrStays", "a\rb\r\r\n\r", {5, 1}},
    {"PieceAndNewline", std::string(3999, 'x') + "\r\n", {3999, 1}},
    {"PieceAndLf", std::string(3999, 'x') + "\n", {3999, 1}},
    {"ShortOfAPieceWithCrLf", std::string(3998, 'x') + "\r\n", {3999}},
    {"CrAtTheCut", std::string(3998, 'x') + "\ry\n", {3999, 2}},
    {"TwoPiecesAndRest", std::string(8000, 'x'), {3999, 3999, 2}},
    {"NulIsAByte", std::string("a\0b\r\n", 5), {4}},
    {"OnlyNewlines", "\n\r\n\n", {1, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReaderPieceTest, ::testing::ValuesIn(kPieceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(IndexReader, AgreesWithTheStreamAcrossBlocks) {
    // Lines of every awkward length, with CR at block edges and cuts, over several blocks.
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        std::string bytes;
        // Rounds 0 and 1 span more than three default blocks, and rounds 2 and 3 about 60000
        // bytes.
        while (bytes.size() < (round < 2 ? 3 * kReadBlockSize + 12345 : 60000)) {
            const unsigned kind = random() % 10;
            // Six lines in ten are short; the rest fall within ten bytes of one or two piece
            // lengths, or run up to 300000 bytes.
            size_t length = kind < 6   ? random() % 120
                            : kind < 8 ? 3990 + random() % 20
                            : kind < 9 ? 7990 + random() % 20
                                       : random() % 300000;
            std::string line(length, 'a' + static_cast<char>(random() % 26));
            // A CR or a NUL inside a line must stay a plain byte of the piece.
            if (length > 0 && random() % 5 == 0) line[random() % length] = '\r';
            if (length > 0 && random() % 9 == 0) line[random() % length] = '\0';
            const unsigned end = random() % 4;
            bytes += line + (end == 0 ? "\n" : end == 1 ? "\r" : "\r\n");
        }
        // Odd rounds end in a CR with nothing after it.
        if (round % 2 == 1) bytes += "tail\r";
        TempIndex index;
        index.Write(bytes);
        ExpectSamePieces(index, bytes);
    }
}

TEST(IndexReader, OneLineLongerThanABlock) {
    // One line five default blocks and 17 bytes long, so it is cut inside every block it crosses.
    const std::string bytes = std::string(5 * kReadBlockSize + 17, 'q') + "\r\n" + "x\r\n";
    TempIndex index;
    index.Write(bytes);
    ExpectSamePieces(index, bytes);
}

TEST(IndexReader, LinesAcrossManyBuffers) {
    // Over 9 MB, with a long line across the 4 MB mark.
    std::string bytes;
    std::mt19937 random(11);
    while (bytes.size() < (4u << 20) - 3000) bytes += std::string(random() % 150, 'w') + "\r\n";
    bytes += std::string(9000, 'L') + "\r\n";
    while (bytes.size() < (9u << 20) + 77) bytes += std::string(random() % 150, 'v') + "\n";
    TempIndex index;
    index.Write(bytes);
    const std::vector<std::string> expected = StreamPieces(index.c_str());
    for (size_t blockSize : {kReadBlockSize, size_t(4099)}) {
        std::string joined;
        // EXPECT_TRUE with == keeps a mismatch from printing megabytes of pieces.
        EXPECT_TRUE(BlockPieces(index.c_str(), blockSize, joined) == expected) << blockSize;
        EXPECT_TRUE(joined == bytes);
    }
}

TEST(IndexReader, MissingFileDoesNotOpen) {
    IndexReader reader;
    EXPECT_FALSE(reader.Open("no such folder/zade missing index.txt"));
    IndexBlock block;
    // After a failed Open, NextBlock gives nothing.
    EXPECT_FALSE(reader.NextBlock(block));
}

}  // namespace
