// A name that is no cipher is logged in the "security" category and gives
// no cipher, without an exception.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Log.h"
#include "TransformLib/Ciphers.h"

namespace {

// Appends each delivered message to the vector passed as context, as its mask and text, in the
// order the log delivers them.
void collect(LogMessage* message, void* context) {
    static_cast<std::vector<std::pair<uint64_t, std::string>>*>(context)->emplace_back(
        message->mask, message->text.getString());
}

TEST(CipherLogTest, UnknownCipherIsLoggedNotThrown) {
    std::vector<std::pair<uint64_t, std::string>> lines;
    // Only warnings and errors of category 12 reach the listener, so other log traffic during
    // createCipher cannot land in lines.
    const uint64_t mask = Log::WarnBit | Log::ErrorBit | Log::categoryBit(12);
    Log::addListener(mask, collect, &lines);
    CipherTransform* cipher = nullptr;
    EXPECT_NO_THROW(cipher =
                        Ciphers::createCipher("NO-SUCH-CIPHER", nullptr, CipherTransform::Encrypt));
    // The listener is removed while lines is still alive, so the comparison below sees exactly
    // what createCipher logged and nothing later.
    Log::removeListener(collect, &lines);
    EXPECT_EQ(cipher, nullptr);

    const std::vector<std::pair<uint64_t, std::string>> expected = {
        {Log::WarnBit | Log::categoryBit(12), "Unknown cipher requested: NO-SUCH-CIPHER"},
        {Log::ErrorBit | Log::categoryBit(12), "Failed to create cipher NO-SUCH-CIPHER"},
    };
    // Order counts: the warning naming the unknown cipher comes first, then the error about the
    // failed creation, each with its own level bit plus the category bit.
    EXPECT_EQ(lines, expected);
}

}  // namespace
