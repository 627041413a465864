// Doubles on the wire agree with Python's struct.pack('>d', x) with the
// trailing zero bytes dropped, for values parsed from the same texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Encoding/EncodedInputStream.h"
#include "WireBytes.h"

namespace {

// Each text is parsed twice, by Python's float() and by std::strtod, so both sides start from the
// same double; the list takes in signed zeros, a subnormal, the normal extremes, infinities and
// NaN.
const char* const literals[] = {
    "0.0",
    "-0.0",
    "1.0",
    "-1.0",
    "0.1",
    "0.5",
    "2.0",
    "1e308",
    "-1e308",
    "5e-324",
    "2.2250738585072014e-308",
    "1.7976931348623157e308",
    "3.141592653589793",
    "-2.5",
    "1024.0",
    "1e-5",
    "123456789.125",
    "inf",
    "-inf",
    "nan",
    "65536.0",
    "0.75",
};

// One line per literal: the big-endian bytes in hex, trailing zeros dropped.
std::vector<std::string> pythonReference() {
    // For 0.0 every packed byte is zero, so rstrip leaves nothing and the printed line is empty;
    // the expected item is then the lead byte alone.
    std::string script =
        "import struct,sys\n"
        "for t in sys.argv[1:]:\n"
        "    b = struct.pack('>d', float(t)).rstrip(b'\\x00')\n"
        "    print(' '.join('%02X' % c for c in b))\n";
    // The script sits in double quotes so its own single-quoted Python strings reach the
    // interpreter unchanged, and each literal is appended as a separate single-quoted argument.
    std::string command = KELVO_PYTHON " -c \"" + script + "\"";
    for (const char* literal : literals)
        command += std::string(" '") + literal + "'";
    std::vector<std::string> lines;
    // If the command cannot be started, the empty vector fails the size assertion in the test with
    // its hint.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // Both LF and CR are stripped so the lines compare equal to hexText output whatever line
        // ending the pipe delivers.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    pclose(pipe);
    return lines;
}

TEST(DoubleReference, AgreesWithPythonStructPack) {
    const std::vector<std::string> reference = pythonReference();
    ASSERT_EQ(reference.size(), std::size(literals)) << "python3 is needed for this reference";
    for (size_t i = 0; i < reference.size(); ++i) {
        SCOPED_TRACE(literals[i]);
        const double value = std::strtod(literals[i], nullptr);
        Encoder encoder;
        encoder.out.encodeDouble(value);
        const Bytes item = encoder.bytes();
        const Bytes expected = hexBytes(reference[i]);
        // One lead byte and then the kept bytes: for 1.0 the packed 3F F0 00 00 00 00 00 00
        // shrinks to two bytes, so the item is three bytes long and begins with 77 + 2 = 79.
        ASSERT_EQ(item.size(), expected.size() + 1);
        EXPECT_EQ(item[0], 77 + expected.size());
        EXPECT_EQ(hexText(Bytes(item.begin() + 1, item.end())), reference[i]);

        EncodedInputStream in(item.data(), item.size());
        ASSERT_EQ(in.decode(), EsType::Double);
        // The decoded value is compared through bit_cast, so -0.0 and NaN are checked by their bit
        // patterns, where == would call -0.0 equal to 0.0 and NaN unequal to itself.
        EXPECT_EQ(in.doubleBits, std::bit_cast<uint64_t>(value));
    }
}

}  // namespace
