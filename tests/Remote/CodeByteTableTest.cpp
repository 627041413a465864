// Every one of the 256 code bytes: accepted with its kind, or rejected with
// its message; and each fixed-size item cut short reports the overrun.
#include <gtest/gtest.h>

#include <string>

#include "Encoding/EncodedInputStream.h"
#include "Foundation/Exception.h"
#include "WireBytes.h"

namespace {

// The code-byte table as documented: first code, last code, kind, and the
// bytes a well-formed item carries after its code byte (-1: rejected).
struct CodeRange {
    // Inclusive bounds of one run of code bytes; the runs below ascend without gaps from 0 to 255.
    int first, last;
    // The type currentType() must report after one item of these codes is decoded, checked for
    // rejected codes too, so 199 leaves ArbitraryDecimal while 226 leaves Unknown.
    EsType type;
    const char* rejection;  // message of a rejected code, %02x for the code
};

// A range whose rejection is null must decode its wellFormed item without error; any other range
// must throw kind 8 with its formatted message.
const CodeRange table[] = {
    {0, 0, EsType::Unknown, "Invalid data stream: Invalid code byte"},
    {1, 1, EsType::Null, nullptr},
    {2, 3, EsType::Boolean, nullptr},
    {4, 7, EsType::Unknown, "Invalid data stream: Unknown code byte %02x"},
    {8, 8, EsType::Blob, nullptr},
    {9, 9, EsType::Clob, nullptr},
    {10, 55, EsType::Int32, nullptr},
    {56, 59, EsType::Int64, nullptr},
    {60, 68, EsType::Scaled, nullptr},
    {69, 72, EsType::Utf8, nullptr},
    {73, 76, EsType::Opaque, nullptr},
    {77, 85, EsType::Double, nullptr},
    {86, 94, EsType::Milliseconds, nullptr},
    {95, 103, EsType::Nanoseconds, nullptr},
    {104, 108, EsType::Time, nullptr},
    {109, 148, EsType::Utf8, nullptr},
    {149, 188, EsType::Opaque, nullptr},
    {189, 193, EsType::Blob, nullptr},
    {194, 198, EsType::Clob, nullptr},
    {199, 199, EsType::ArbitraryDecimal, "Invalid data stream: Attempt to read old bignum"},
    {200, 200, EsType::UUID, nullptr},
    {201, 208, EsType::ScaledDate, nullptr},
    {209, 216, EsType::ScaledTime, nullptr},
    {217, 224, EsType::ScaledTimestamp, nullptr},
    {225, 225, EsType::ArbitraryDecimal, nullptr},
    {226, 230, EsType::Unknown, "Invalid data stream: Attempt to read Lob Stream"},
    {231, 238, EsType::Array, nullptr},
    {239, 239, EsType::ArbitraryDecimal, nullptr},
    {240, 240, EsType::DebugBarrier, nullptr},
    {241, 255, EsType::Unknown, "Invalid data stream: Unknown code byte %02x"},
};

// Bytes after the code byte of one well-formed item: enough for the longest
// fixed form; the counted and decimal forms get explicit, consistent bytes.
Bytes wellFormed(int code) {
    // Each branch below only appends, so the code byte stays at index 0, which the truncation test
    // relies on when it cuts the item back.
    Bytes item{static_cast<uint8_t>(code)};
    auto add = [&](std::initializer_list<uint8_t> bytes) { item.insert(item.end(), bytes); };
    // Blob and Clob codes are followed by an integer item as their LobId: code 0x34 carrying the
    // one byte 05. Another code in that place fails, as the 08 60 case shows.
    if (code == 8 || code == 9)
        add({0x34, 0x05});
    else if (code >= 69 && code <= 76) {
        // Utf8 codes 69-72 and Opaque codes 73-76 carry a big-endian length of k bytes, k from 1
        // to 4, before the data; for code 71 k is 3 and the item is 47 00 00 01 61.
        const int k = code <= 72 ? code - 68 : code - 72;
        item.insert(item.end(), static_cast<size_t>(k - 1), 0);
        item.push_back(1);  // length 1
        item.push_back('a');
    } else if (code == 225)
        add({0x02, 0x01, 0x01, 0x7B});
    else if (code == 239)
        add({0x01, 0x02, 0x01, 0x01, 0x01, 0x7B});
    else if (code >= 231 && code <= 238) {
        // Arrays 231-238 carry a count of 1 to 8 bytes, written as zeros.
        item.insert(item.end(), static_cast<size_t>(code - 230), 0);  // no elements
    } else
        item.insert(item.end(), 40, 0x01);
    return item;
}

// The fixed length the decoder checks before reading.
int fixedLength(int code) {
    // Codes 10-51, 77, 86, 95, 104, 109, 149, 189 and 194 fall through to 0, as do counted,
    // decimal and rejected codes, so the truncation test skips them.
    if (code == 8 || code == 9 || code == 60)
        return 1;
    // Integer widths: 52-55 are Int32 of 1 to 4 bytes and 56-59 Int64 of 5 to 8, so 53 needs 2,
    // the 35 01 case below.
    if (code >= 52 && code <= 59)
        return code - 51;
    // Scaled codes need one byte more than their offset: 61 needs 2, 68 needs 9.
    if (code >= 61 && code <= 68)
        return code - 60 + 1;
    if (code >= 78 && code <= 85)
        return code - 77;
    if (code >= 87 && code <= 94)
        return code - 86;
    if (code >= 96 && code <= 103)
        return code - 95;
    if (code >= 105 && code <= 108)
        return code - 104;
    // Inline lengths: 110 needs 1 and 148 needs 39; Opaque follows the same pattern from 150.
    if (code >= 110 && code <= 148)
        return code - 109;
    if (code >= 150 && code <= 188)
        return code - 149;
    if (code >= 190 && code <= 193)
        return code - 189;
    if (code >= 195 && code <= 198)
        return code - 194;
    if (code == 200)
        return 16;
    // ScaledDate, ScaledTime and ScaledTimestamp are three runs of 8, each needing 2 to 9 bytes:
    // 209 gives 0 % 8 + 2 = 2 and 224 gives 23 % 8 + 2 = 9.
    if (code >= 201 && code <= 224)
        return (code - 201) % 8 + 2;
    if (code >= 231 && code <= 238)
        return code - 230;
    return 0;
}

// Decodes one item and returns the exception's message and kind, or an empty string and kind 0;
// the stream's type is recorded either way, since rejected codes are checked for it too.
std::string messageOf(const Bytes& bytes, int* kind, EsType* typeAfter) {
    EncodedInputStream in(bytes.data(), bytes.size());
    try {
        in.decode();
    } catch (const PlatformException& e) {
        *kind = e.getKind();
        *typeAfter = in.currentType();
        // A failed read may stop short but must not leave position beyond end.
        EXPECT_LE(in.position, in.end);
        return e.getMessage();
    }
    *kind = 0;
    *typeAfter = in.currentType();
    return "";
}

TEST(CodeByteTable, EveryCodeAcceptedOrRejectedAsTabled) {
    int covered = 0;
    for (const CodeRange& range : table) {
        for (int code = range.first; code <= range.last; ++code, ++covered) {
            SCOPED_TRACE(code);
            int kind = 0;
            EsType type = EsType::Unknown;
            const std::string message = messageOf(wellFormed(code), &kind, &type);
            EXPECT_EQ(type, range.type);
            if (range.rejection) {
                char expected[80];
                // Fills %02x with the code as two hex digits, so code 5 expects Unknown code byte
                // 05; messages without a conversion ignore the argument.
                std::snprintf(expected, sizeof expected, range.rejection, code);
                EXPECT_EQ(kind, 8);
                EXPECT_EQ(message, expected);
            } else {
                EXPECT_EQ(message, "");
            }
        }
    }
    // The range sizes must sum to 256, so a dropped or widened range shows here even when each of
    // its codes passes.
    EXPECT_EQ(covered, 256);
}

TEST(CodeByteTable, FixedSizeItemsCutShortReportTheOverrun) {
    for (int code = 0; code < 256; ++code) {
        const int need = fixedLength(code);
        if (!need)
            continue;
        SCOPED_TRACE(code);
        // present steps by 1 when need is at most 2 and otherwise jumps to need - 1, so a UUID
        // (need 16) is tried with 0 and 15 bytes present and a one-byte item only with 0.
        for (int present = 0; present<need; present += need> 2 ? need - 1 : 1) {
            Bytes bytes = wellFormed(code);
            // Keeps the code byte plus present bytes of its payload.
            bytes.resize(1 + static_cast<size_t>(present));
            int kind = 0;
            EsType type = EsType::Unknown;
            const std::string message = messageOf(bytes, &kind, &type);
            EXPECT_EQ(kind, 48);
            // The name comes from the type the stream reports after failing, so the expected text
            // follows the decoder's own type; two spaces precede available.
            EXPECT_EQ(message, std::string("Buffer overrun: ") + esTypeName(type) +
                                   " overrun (need: " + std::to_string(need) +
                                   "  available: " + std::to_string(present) + ")");
        }
    }
}

TEST(CodeByteTable, MalformedItemsGiveTheDocumentedMessages) {
    // Every Buffer overrun message pairs with kind 48 and every Invalid data stream message with
    // kind 8; need is what the failing step wanted and available what remained.
    const struct {
        // The EF cases walk its fields in order: scale size (5 refused), scale, sign, length size
        // (7 refused), length, then the magnitude; each truncation names the field it hit.
        const char* bytes;
        int kind;
        const char* message;
    } cases[] = {
        {"", 48, "Buffer overrun: Buffer overrun"},
        {"00", 8, "Invalid data stream: Invalid code byte"},
        {"05", 8, "Invalid data stream: Unknown code byte 05"},
        {"35 01", 48, "Buffer overrun: EsType::Int32 overrun (need: 2  available: 1)"},
        {"08 60", 8, "Invalid data stream: incorrect LobId integer code 60"},
        {"08 36 01", 48, "Buffer overrun: EsType::Blob overrun (need: 3  available: 1)"},
        {"C7 01 00", 8, "Invalid data stream: Attempt to read old bignum"},
        {"E2", 8, "Invalid data stream: Attempt to read Lob Stream"},
        {"EF 05", 8, "Invalid data stream: EsType::ArbitraryDecimal:3 invalid scale size 5"},
        {"EF", 48,
         "Buffer overrun: EsType::ArbitraryDecimal:3 scale overrun (need: 1  available: 0)"},
        {"EF 02 00", 48,
         "Buffer overrun: EsType::ArbitraryDecimal:3 scale overrun (need: 2  available: 1)"},
        {"EF 01 02 01", 48,
         "Buffer overrun: EsType::ArbitraryDecimal:3 sign overrun (need: 2  available: 1)"},
        {"EF 01 02 01 07", 8,
         "Invalid data stream: EsType::ArbitraryDecimal:3 invalid length size 7"},
        {"EF 01 02 01 02 01", 48,
         "Buffer overrun: EsType::ArbitraryDecimal:3 length overrun (need: 2  available: 1)"},
        {"EF 01 02 01 04 FF FF FF FF 00", 48,
         "Buffer overrun: EsType::ArbitraryDecimal:3 overrun (need: 4294967295  available: 1)"},
        {"E1 02 01", 48,
         "Buffer overrun: EsType::ArbitraryDecimal:2 prequal overrun (need: 3  available: 2)"},
        {"E1 02 01 09 00", 48,
         "Buffer overrun: EsType::ArbitraryDecimal:2 overrun (need: 9  available: 1)"},
        {"45", 48, "Buffer overrun: EsType::Utf8 count overrun (need: 1  available: 0)"},
        {"48 00 00 01", 48, "Buffer overrun: EsType::Utf8 count overrun (need: 4  available: 3)"},
        {"48 FF FF FF FF 61", 48,
         "Buffer overrun: EsType::Utf8 overrun (need: 4294967295  available: 1)"},
        {"4C 00 00 00 05 01 02", 48,
         "Buffer overrun: EsType::Opaque overrun (need: 5  available: 2)"},
        // An array's count is bounded by the bytes that could hold its elements.
        {"E7 03 14 14", 48, "Buffer overrun: EsType::Array count overrun (need: 3  available: 2)"},
        {"E8 FF FF", 48,
         "Buffer overrun: EsType::Array count overrun (need: 4294967295  available: 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        int kind = 0;
        EsType type = EsType::Unknown;
        // The empty case gives an empty buffer, which overruns before any code byte is read.
        EXPECT_EQ(messageOf(hexBytes(c.bytes), &kind, &type), c.message);
        EXPECT_EQ(kind, c.kind);
    }
}

}  // namespace
