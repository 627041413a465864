// The converter of local mode and the request message's texts: what reaches
// the wire is UTF-8, what fails is -47 with the converter's name, and
// connections made on many threads at once agree on their converter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CDriver/KelvoConnection.h"
#include "CDriver/KelvoRemI18n.h"
#include "CDriver/KelvoRemMessage.h"
#include "Encoding/EncodedInputStream.h"
#include "Encoding/EncodedOutputStream.h"
#include "Foundation/Exception.h"
#include "Foundation/StackStream.h"
#include "Remote/RemMessage.h"
#include "kelclient.h"

namespace {

using Text = std::unique_ptr<char, decltype(&Kelvo_free)>;

// A missing message becomes the empty string so it can be compared directly.
std::string lastMessage() {
    Kelvo_Error* e = Kelvo_Error_getLastErrorInfo();
    return e->getMessage(e) ? e->getMessage(e) : "";
}

// Members initialise in declared order, so c exists before its converter is fetched; the
// connection is freed when the test's scope ends.
struct Latin1Connection {
    Kelvo_Connection* c = Kelvo_Connection_create();
    Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(c);
    Latin1Connection() { converter->openByName(converter, "ISO-8859-1"); }
    ~Latin1Connection() { Kelvo_Connection_free(c); }
};

TEST(CharacterConversionTest, LocalModeConvertsBothWays) {
    Latin1Connection latin1;
    Kelvo_RemI18n* converter = latin1.converter;
    EXPECT_STREQ(converter->getConverterName(converter), "ISO-8859-1");
    EXPECT_STREQ(latin1.c->getActiveEncoding(latin1.c), "ISO-8859-1");
    EXPECT_FALSE(converter->isUtf8(converter));

    // The Latin-1 byte E9 becomes the two UTF-8 bytes C3 A9; the length 4 counts local bytes.
    Text utf8(converter->toDatabase(converter, "caf\xe9", 4), &Kelvo_free);
    EXPECT_STREQ(utf8.get(), "caf\xc3\xa9");
    int32_t bytes = 0;
    int32_t units = 0;
    // Five UTF-8 bytes give four Latin-1 bytes; bytes and units are both 4 because each of these
    // characters is one local byte and one unit.
    Text local(converter->fromDatabase(converter, "caf\xc3\xa9", 5, &bytes, &units), &Kelvo_free);
    EXPECT_STREQ(local.get(), "caf\xe9");
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(units, 4);

    // Nothing is substituted for a character the code page lacks.
    Kelvo_Error_clearLastErrorInfo();
    // The euro sign has no Latin-1 byte, so the conversion fails and returns null.
    EXPECT_EQ(latin1.c->fromDatabase(latin1.c, "\xe2\x82\xac", 3), nullptr);
    EXPECT_EQ(lastMessage(),
              "Failure translating database character encoding (UTF-8) to local character encoding "
              "'ISO-8859-1'.");
    // The failure code is -47 alongside the message naming the converter.
    EXPECT_EQ(Kelvo_Error_getLastErrorInfo()->getCode(Kelvo_Error_getLastErrorInfo()), -47);

    // A name that does not open leaves the converter as it was.
    converter->openByName(converter, "no-such-codepage");
    EXPECT_STREQ(converter->getConverterName(converter), "ISO-8859-1");
}

TEST(CharacterConversionTest, Utf8ModeNamesAndCopies) {
    // A UTF-8 connection starts with a UTF-8 converter without any openByName.
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(c);
    EXPECT_STREQ(converter->getConverterName(converter), "UTF-8");
    EXPECT_STREQ(converter->getDefaultConverterName(converter), "UTF-8");
    EXPECT_TRUE(converter->isUtf8(converter));
    EXPECT_TRUE(c->isUtf8(c));
    // Only the given length is copied: 3 bytes take the euro sign and leave the '!' behind.
    Text copy(c->fromDatabase(c, "\xe2\x82\xac!", 3), &Kelvo_free);
    EXPECT_STREQ(copy.get(), "\xe2\x82\xac");
    int32_t bytes = 0;
    int32_t units = 0;
    // Eight bytes: 'a' takes 1, the euro sign 3 and the last character 4; units come to 1 + 1 + 2
    // = 4.
    Text wide(
        converter->fromDatabase(converter, "a\xe2\x82\xac\xf0\x9f\x98\x80", 8, &bytes, &units),
        &Kelvo_free);
    EXPECT_EQ(bytes, 8);
    EXPECT_EQ(units, 4);  // a, the euro sign, and a surrogate pair
    Kelvo_Connection_free(c);
}

// The request bytes of a message: the values written so far.
std::vector<std::string> requestTexts(Kelvo_RemMessage* message, int32_t* code) {
    // getContiguous may allocate holder for the bytes; it is freed once decoding is done.
    Stream& buffer = _Kelvo_RemMessage_remMessage(message).getBufferStream();
    unsigned char* holder = nullptr;
    unsigned char* bytes = buffer.getContiguous(&holder);
    EncodedInputStream in(bytes, buffer.getLength());
    // The first item is the message's code; every later item is a value put on the message.
    in.decode();
    *code = in.int32Value;
    std::vector<std::string> texts;
    while (in.remaining() > 0) {
        in.decode();
        // A null item is shown as "<null>", since it has no data to copy.
        texts.push_back(in.type == EsType::Null
                            ? "<null>"
                            : std::string(reinterpret_cast<const char*>(in.data), in.length));
    }
    std::free(holder);
    return texts;
}

TEST(CharacterConversionTest, MessageTextsReachTheWireInUtf8) {
    Latin1Connection latin1;
    Kelvo_RemMessage* message = _Kelvo_RemMessage_create(latin1.c, 27);
    // The Latin-1 text is converted to UTF-8 on the way in, and a null pointer becomes a null
    // item.
    message->putString(message, "\xe9t\xe9");
    message->putString(message, nullptr);
    int32_t code = 0;
    EXPECT_EQ(requestTexts(message, &code),
              (std::vector<std::string>{"\xc3\xa9t\xc3\xa9", "<null>"}));
    EXPECT_EQ(code, 27);
    _Kelvo_RemMessage_release(message);

    Kelvo_Connection* utf8 = Kelvo_Connection_createUtf8();
    message = _Kelvo_RemMessage_create(utf8, 11);
    // On a UTF-8 connection the bytes reach the wire as given.
    message->putString(message, "\xc3\xa9");
    EXPECT_EQ(requestTexts(message, &code), (std::vector<std::string>{"\xc3\xa9"}));
    _Kelvo_RemMessage_release(message);
    Kelvo_Connection_free(utf8);
}

TEST(CharacterConversionTest, ReplyReads) {
    StackStream reply;
    EncodedOutputStream out(&reply);
    out.encodeInt(0, 0);
    // The reply holds, in order, the integer 0, an empty string with no data, "ok" and the integer
    // 7.
    out.encodeString(0, nullptr);
    out.encodeString(2, "ok");
    out.encodeInt(7, 0);
    unsigned char* holder = nullptr;
    unsigned char* bytes = reply.getContiguous(&holder);

    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    Kelvo_RemMessage* message = _Kelvo_RemMessage_create(c, 48);
    _Kelvo_RemMessage_remMessage(message).setBuffer(bytes, reply.getLength());
    EXPECT_EQ(message->getInt(message), 0);
    // text starts non-null so the check below shows that getString wrote nullptr for the empty
    // string.
    const char* text = reinterpret_cast<const char*>(1);
    EXPECT_EQ(message->getString(message, &text), 0);
    EXPECT_EQ(text, nullptr);
    // The copy is allocated by the library and released with Kelvo_free.
    Text copy(_Kelvo_RemMessage_getStringCopy(message), &Kelvo_free);
    EXPECT_STREQ(copy.get(), "ok");
    EXPECT_FALSE(message->atEnd(message));
    // Reading the integer 7 as text throws kind 8, naming the Int32 type id; atEnd is true
    // afterwards, so the failed read has still moved past that item.
    try {
        message->getString(message, &text);
        ADD_FAILURE() << "an integer read as text";
    } catch (const PlatformException& exception) {
        EXPECT_EQ(exception.getKind(), 8);
        EXPECT_EQ(std::string(exception.getMessage()),
                  "call to peekString when current type is " +
                      std::to_string(esTypeToInt(EsType::Int32)));
    }
    EXPECT_TRUE(message->atEnd(message));
    _Kelvo_RemMessage_release(message);
    Kelvo_Connection_free(c);
    // holder is freed only after the message that read from those bytes is released.
    std::free(holder);
}

// Each connection makes its converter from the locale's codeset; many at once
// share no buffer and agree.
TEST(CharacterConversionTest, ConvertersMadeOnManyThreadsAgree) {
    // The encoding a single connection picks serves as the value every thread must match.
    Kelvo_Connection* reference = Kelvo_Connection_create();
    ASSERT_NE(reference, nullptr);
    std::string expected = reference->getActiveEncoding(reference);
    Kelvo_Connection_free(reference);
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                Kelvo_Connection* c = Kelvo_Connection_create();
                // A connection that fails to be created also counts as a mismatch.
                if (!c || expected != c->getActiveEncoding(c))
                    ++mismatches[t];
                Kelvo_Connection_free(c);
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Comparing whole vectors shows which thread saw a different encoding.
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
